// The account pages' routes, on full paths (no base path): the boot has already moved the shell's
// route from the query into the address.
import { ConfigProvider } from 'antd';
import { BrowserRouter, Route, Routes } from 'react-router-dom';

import { getOsFontFamily, useAppInitialization, useRouteRedirect } from '@tessarka/common/app';
import { InstitutionPage, NotFoundPage } from '@tessarka/common/header';

import { AccountLayout } from './views/AccountLayout';
import { AccountLogoutView } from './views/AccountLogoutView';
import { AccountPage } from './views/AccountPage';
import { ContactPage } from './views/ContactPage';

export function AccountRoutes() {
  return (
    <Routes>
      <Route path="/logout" element={<AccountLogoutView />} />
      <Route path="/" element={<AccountLayout />}>
        <Route path="user" element={<AccountPage />} />
      </Route>
      <Route path="*" element={<NotFoundPage />} />
      <Route path="/institution" element={<InstitutionPage />} />
      <Route path="/contact-us" element={<ContactPage />} />
    </Routes>
  );
}

/** The account root: nothing until the identity start is done, then the routes. */
export function AccountRoot() {
  const { isInitialized } = useAppInitialization();
  if (!isInitialized) return null;
  return (
    <ConfigProvider theme={{ token: { fontFamily: getOsFontFamily() } }}>
      <BrowserRouter>
        <AccountRoutes />
      </BrowserRouter>
    </ConfigProvider>
  );
}

/** The redirect check of the workspace: an old address leaves before anything renders. */
export function AccountWithRedirectCheck() {
  const { shouldRender } = useRouteRedirect();
  return shouldRender ? <AccountRoot /> : null;
}
