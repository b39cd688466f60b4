import { BrowserRouter, Route, Routes } from 'react-router-dom';

import { InstitutionPage } from './shell/brand/InstitutionPage';
import { NotFoundPage } from './shell/brand/NotFound';
import { MainLayout } from './shell/layouts/MainLayout';
import { SideBarLayout } from './shell/layouts/SideBarLayout';

// Shell screens' routes, until the route table takes them over: the "/app" frame with blank pages,
// the landing frame, the institution page and the not-found page.
function ShellRoutes() {
  const page = <div className="tsr-page" />;
  return (
    <Routes>
      <Route path="/app" element={<SideBarLayout />}>
        <Route path="search" element={page} />
        <Route path="search/:uuid" element={page} />
        <Route path="scholar-qa" element={page} />
        <Route path="scholar-qa/:uuid" element={page} />
        <Route path="library/*" element={page} />
      </Route>
      <Route path="/scholar-search" element={<MainLayout asLandingPage />}>
        <Route index element={page} />
      </Route>
      <Route path="/institution" element={<InstitutionPage />} />
      <Route path="*" element={<NotFoundPage />} />
    </Routes>
  );
}

export function App() {
  return (
    <main className="tsr-workspace">
      <span hidden>Tessarka</span>
      <BrowserRouter>
        <ShellRoutes />
      </BrowserRouter>
    </main>
  );
}
