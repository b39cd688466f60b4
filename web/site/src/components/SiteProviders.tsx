'use client';
// Everything a site page runs inside: the site's own store (the signed-in user is all its pages
// keep), the component kit's theme and the stored user.
import { configureStore } from '@reduxjs/toolkit';
import { ConfigProvider } from 'antd';
import { useEffect, useState, type ReactNode } from 'react';
import { Provider } from 'react-redux';

import { restoreUserFromJWT, userReducer } from '@tessarka/common/session';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

export function createSiteStore() {
  return configureStore({ reducer: { user: userReducer }, devTools: false });
}

export type SiteStore = ReturnType<typeof createSiteStore>;

const THEME = { cssVar: true, hashed: false, token: { colorPrimary: '#1890ff' } } as const;

export function SiteProviders({ children, store: given }: { children: ReactNode; store?: SiteStore }) {
  const [store] = useState(() => given ?? createSiteStore());

  useEffect(() => {
    // The user area shows a signed-in user from the stored record; the token is not refreshed here.
    if (StorageTTL.get(STORAGE_KEYS.USER_DATA)) {
      store.dispatch(restoreUserFromJWT()).catch(() => undefined);
    }
  }, [store]);

  return (
    <Provider store={store}>
      <ConfigProvider theme={THEME}>{children}</ConfigProvider>
    </Provider>
  );
}
