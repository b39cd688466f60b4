// Renders shell screens inside a fresh store, the language provider and a memory router.
import { configureStore, type Middleware } from '@reduxjs/toolkit';
import { render } from '@testing-library/react';
import { http } from 'msw';
import type { SetupServer } from 'msw/node';
import type { ReactElement } from 'react';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes } from 'react-router-dom';

import i18n from '../i18n';
import { rootReducer } from '../app/store/createAppStore';
import { connectPersistence, createPersistenceMiddleware, loadPersistedState } from '../app/store/persistence';
import { SERVICE_BASE, fixtureResponse, type RecordedRequest } from './service';
import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';

export type ShellState = Partial<ReturnType<typeof rootReducer>>;

export function makeStore(preloaded: ShellState = {}, actions: string[] = []) {
  const record: Middleware = () => (next) => (action) => {
    actions.push((action as { type: string }).type);
    return next(action);
  };
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: { ...loadPersistedState(), ...preloaded } as ReturnType<typeof rootReducer>,
    middleware: (getDefault) => getDefault({ serializableCheck: false }).concat(record, createPersistenceMiddleware()),
  });
  connectPersistence(store.dispatch);
  return store;
}

export const registeredUser = (overrides: Record<string, unknown> = {}) => ({
  user: { user: { preferred_username: 'Ada Lovelace', email: 'ada@example.test', avatar: '', token: 'x', ...overrides }, visitor: null, showProfile: false },
});

export function renderShell(
  ui: ReactElement,
  { path = '/app/search', route = '*', state = {} as ShellState } = {},
) {
  const actions: string[] = [];
  const store = makeStore(state, actions);
  const result = render(
    <Provider store={store}>
      <I18nextProvider i18n={i18n}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path={route} element={ui} />
          </Routes>
        </MemoryRouter>
      </I18nextProvider>
    </Provider>,
  );
  return { store, actions, ...result };
}

export function setInnerWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: width });
  window.dispatchEvent(new Event('resize'));
}

/** Answers one service path with a named fixture for the rest of the test. */
export function answerWith(
  service: { server: SetupServer; requests: RecordedRequest[] },
  method: 'get' | 'post',
  path: string,
  fixture: string | ((body: string) => string),
) {
  service.server.use(
    http[method](`${SERVICE_BASE}/api/v1/${path}`, async ({ request }) => {
      const body = await request.clone().text();
      service.requests.push({ method: request.method, url: new URL(request.url), headers: Object.fromEntries(request.headers.entries()), body });
      return fixtureResponse(fixtureByName(typeof fixture === 'string' ? fixture : fixture(body)));
    }),
  );
}
