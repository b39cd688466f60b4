// Renders a screen with a fresh store, the language instance and a memory router; the current
// address is shown in a "location" element so tests can read where a screen navigated.
import { render } from '@testing-library/react';
import { vi } from 'vitest';
import type { ReactElement } from 'react';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';

import i18n from '../i18n';
import { configureStore } from '@reduxjs/toolkit';

import { rootReducer } from '../app/store/createAppStore';
import { connectPersistence, createPersistenceMiddleware, loadPersistedState } from '../app/store/persistence';
// The dialogs rendered outside the page's root (the project dialogs) run on the detached store, as in the program.
import '../app/store/detachedStore';

function Location() {
  const location = useLocation();
  return <output data-testid="location">{location.pathname + location.search}</output>;
}

export interface RenderPageOptions {
  path?: string;
  route?: string;
  user?: Record<string, unknown> | null;
  /** Slices that start other than fresh (a chosen team, say), each replacing its fresh state. */
  state?: Record<string, unknown>;
}

export function renderPage(element: ReactElement, { path = '/', route = '*', user = null, state = {} }: RenderPageOptions = {}) {
  const initial = rootReducer(undefined, { type: 'test/init' });
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: { ...initial, ...loadPersistedState(), ...state, user: { ...initial.user, user } } as typeof initial,
    middleware: (getDefault) => getDefault({ serializableCheck: false }).concat(createPersistenceMiddleware()),
  });
  connectPersistence(store.dispatch);
  const view = render(
    <Provider store={store}>
      <I18nextProvider i18n={i18n}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path={route} element={element} />
            <Route path="*" element={null} />
          </Routes>
          <Location />
        </MemoryRouter>
      </I18nextProvider>
    </Provider>,
  );
  return { ...view, store };
}
