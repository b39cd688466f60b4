'use client';
// Everything a site page runs inside: the site's own store (the signed-in user is all its pages
// keep), the component kit's theme and the stored user.
import { configureStore } from '@reduxjs/toolkit';
import { ConfigProvider } from 'antd';
import { createContext, useContext, useEffect, useState, type ReactNode } from 'react';
import { Provider } from 'react-redux';

import { restoreUserFromJWT, userReducer } from '@tessarka/common/session';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

export function createSiteStore() {
  return configureStore({ reducer: { user: userReducer }, devTools: false });
}

export type SiteStore = ReturnType<typeof createSiteStore>;

const THEME = { cssVar: true, hashed: false, token: { colorPrimary: '#1890ff' } } as const;

// Whether the stored sign-in has been read into the store. The exported page and its first render
// in the browser know no user, so the user area waits for this before it shows either form.
const StoredSessionRead = createContext(true);

export const useStoredSessionRead = () => useContext(StoredSessionRead);

export function SiteProviders({ children, store: given }: { children: ReactNode; store?: SiteStore }) {
  const [store] = useState(() => given ?? createSiteStore());
  const [sessionRead, setSessionRead] = useState(false);

  useEffect(() => {
    let live = true;
    const read = () => {
      if (live) setSessionRead(true);
    };
    // The user area shows a signed-in user from the stored record; the token is not refreshed here.
    if (StorageTTL.get(STORAGE_KEYS.USER_DATA)) void store.dispatch(restoreUserFromJWT()).then(read, read);
    else read();
    return () => {
      live = false;
    };
  }, [store]);

  return (
    <Provider store={store}>
      <StoredSessionRead.Provider value={sessionRead}>
        <ConfigProvider theme={THEME}>{children}</ConfigProvider>
      </StoredSessionRead.Provider>
    </Provider>
  );
}
