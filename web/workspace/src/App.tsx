import { BrowserRouter, Route, Routes } from 'react-router-dom';

// Search screens: their routes move into the route table when it lands.
import { searchRoutes } from './features/search/views/SearchRoutes';

export function App() {
  return (
    <BrowserRouter>
      <Routes>
        {searchRoutes()}
        <Route path="*" element={<main className="tsr-workspace">Tessarka</main>} />
      </Routes>
    </BrowserRouter>
  );
}
