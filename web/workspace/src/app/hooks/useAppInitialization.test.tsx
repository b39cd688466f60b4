import { act, renderHook, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { Provider } from 'react-redux';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL, getCookie, setTokenCookie, setUserRegisteredLoginCookie } from '@tessarka/common/storage';
import { createAppStore } from '../store/createAppStore';
import { REFRESH_FORMS, failOn } from '../../test/failureForms';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../test/service';
import { TOKEN_REFRESH_INTERVAL_MS, runAppInitialization, useTokenRefreshTimer } from './useAppInitialization';
import { noticeFor, useNetworkErrorHandler } from '../../components/useNetworkErrorHandler';
import i18n from '../../i18n';

const service = useServiceFixtures();
const user = ((fixtureByName('user-callback') as { body: { data: Record<string, unknown> } }).body.data);

type Arrange = () => void;
const session: Arrange = () => {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
  StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, user.refresh_token, { expiresInMs: 86_400_000 });
  setTokenCookie(String(user.token));
  setUserRegisteredLoginCookie(true);
};
const paths = () => service.requests.map((r) => r.url.pathname.replace('/api/v1/', ''));
// A short window in which no further request may go out (for checks that nothing more is asked).
const flush = () => new Promise((r) => setTimeout(r, 50));

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

// name, arrange, requests, user restored, visitor, session kept
type StartCase = [string, Arrange, string[], boolean, boolean, boolean];

describe('identity start', () => {
  it.each<StartCase>([
    ['empty storage', () => undefined, ['auth/visitor/new'], false, true, false],
    [
      'expired refresh token with a stored user',
      () => {
        StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
        StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt', { expiresInMs: 1 });
      },
      [],
      false,
      false,
      false,
    ],
    [
      'a stored user without team_id',
      () => {
        session();
        StorageTTL.set(STORAGE_KEYS.USER_DATA, { ...user, team_id: undefined });
      },
      ['auth/user/refresh'],
      false,
      false,
      false,
    ],
    ['a valid session', session, ['auth/user/refresh'], true, false, true],
    // A success without data renews nothing and refuses nothing: the stored session goes on.
    [
      'a refresh answered with success and no data',
      () => {
        session();
        failOn(service, 'post', '/api/v1/auth/user/refresh', 'user-refresh-no-data');
      },
      ['auth/user/refresh'],
      true,
      false,
      true,
    ],
    // Only a refusal ends the session at the start; every other answer, and none, keeps it.
    ...REFRESH_FORMS.map(
      ([form, fixture, refused]) =>
        [
          `a refresh answered with ${form}`,
          () => {
            session();
            failOn(service, 'post', '/api/v1/auth/user/refresh', fixture);
          },
          refused ? ['auth/user/refresh', 'auth/visitor/new'] : ['auth/user/refresh'],
          !refused,
          refused,
          !refused,
        ] as StartCase,
    ),
  ])('%s', async (_name, arrange, requests, restored, visitor, kept) => {
    arrange();
    const { store } = createAppStore();
    await runAppInitialization(store.dispatch);
    // The start does not wait for a visitor's restore: its answer is awaited here.
    if (visitor) await waitFor(() => expect(store.getState().user.visitor).not.toBeNull());
    await flush();
    expect(paths()).toEqual(requests);
    expect(store.getState().user.user !== null).toBe(restored);
    expect(store.getState().user.visitor !== null).toBe(visitor);
    // Only a refused session's end (a refresh, then the visitor) is recorded, to be told, with its account.
    const refused = visitor && requests[0] === 'auth/user/refresh';
    expect(store.getState().user.endedSession ?? null).toEqual(refused ? { accountId: 'u-42', announced: false } : null);
    if (kept) {
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBe(user.refresh_token);
      expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toMatchObject({ user_id: 'u-42' });
      expect(getCookie('token')).toBeTruthy();
      expect(getCookie('tsrc_user_registered_login')).toBe('true');
    }
  });

  // The refresh is held until the test answers it.
  const holdRefresh = () => {
    let answer: (fixture: string) => void = () => undefined;
    service.server.use(
      http.post(
        `${SERVICE_BASE}/api/v1/auth/user/refresh`,
        () => new Promise<Response>((resolve) => (answer = (fixture) => resolve(fixtureResponse(fixtureByName(fixture))))),
      ),
    );
    return (fixture: string) => answer(fixture);
  };
  const fresh = () => (fixtureByName('user-refresh') as { body: { data: { id_token: string } } }).body.data.id_token;

  it.each([
    ['a new token renews the stored session', 'user-refresh', true],
    ['a refusal ends it', 'user-refresh-unauthorized', false],
    ['a rate limit keeps it', 'user-refresh-rate-limited', true],
  ])('a refresh unanswered past the wait starts with the stored session; then %s', async (_name, fixture, kept) => {
    session();
    const answer = holdRefresh();
    const answered = new Promise((resolve) => service.server.events.on('response:mocked', resolve));
    const { store } = createAppStore();
    await runAppInitialization(store.dispatch, 20);
    expect(store.getState().user.user).toMatchObject({ user_id: 'u-42', token: user.token });
    expect(console.log).toHaveBeenCalledWith('App initialization complete');
    answer(fixture);
    if (fixture === 'user-refresh') {
      await waitFor(() => expect(store.getState().user.user).toMatchObject({ token: fresh() }));
      expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toMatchObject({ token: fresh() });
    } else if (!kept) {
      await waitFor(() => expect(store.getState().user.visitor).not.toBeNull());
      expect(store.getState().user.user).toBeNull();
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBeNull();
    } else {
      // Once the answer has gone out, nothing may change.
      await answered;
      await flush();
      expect(store.getState().user.user).toMatchObject({ user_id: 'u-42' });
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBe(user.refresh_token);
    }
    service.server.events.removeAllListeners();
  });

  it('a valid session takes the refreshed token into the restored user', async () => {
    session();
    const { store } = createAppStore();
    await runAppInitialization(store.dispatch);
    const fresh = (fixtureByName('user-refresh') as { body: { data: { id_token: string } } }).body.data.id_token;
    expect(store.getState().user.user).toMatchObject({ token: fresh, iat: 1765846800 });
    expect(store.getState().quickSearch.searchCategory).toBe('search');
  });

  it.each([
    ['a valid session', session, ['probe_zotero_availability', 'refresh', 'init_account_db', 'get_local_bootstrap_status']],
    [
      'an offline start',
      () => {
        session();
        service.server.use(http.post(`${SERVICE_BASE}/api/v1/auth/user/refresh`, () => HttpResponse.error()));
      },
      ['probe_zotero_availability', 'refresh', 'init_account_db', 'get_local_bootstrap_status'],
    ],
    ['empty storage', () => undefined, ['probe_zotero_availability']],
  ])('desktop order with %s; the end waits for the probe', async (_name, arrange, order) => {
    arrange();
    const seen: string[] = [];
    let releaseProbe: (v: unknown) => void = () => undefined;
    installFakeBridge((name) => {
      seen.push(name);
      if (name === 'probe_zotero_availability') return new Promise((r) => (releaseProbe = r));
      return name === 'init_account_db' ? { accountId: 'u-42' } : {};
    });
    service.server.events.on('request:start', ({ request }) => {
      if (request.url.endsWith('/auth/user/refresh')) seen.push('refresh');
    });
    const { store } = createAppStore();
    let done = false;
    const run = runAppInitialization(store.dispatch).then(() => (done = true));
    await flush();
    expect(done).toBe(false);
    releaseProbe({ isAvailable: false, isRunning: false, hasDatabase: false, resolvedDbPath: null, lastCheckedAt: 'x' });
    await run;
    expect(seen).toEqual(order);
    service.server.events.removeAllListeners();
  });

  it('an exception restores a visitor and is logged', async () => {
    vi.spyOn(StorageTTL, 'getTtl').mockImplementation(() => {
      throw new Error('storage gone');
    });
    const { store } = createAppStore();
    await runAppInitialization(store.dispatch);
    await waitFor(() => expect(store.getState().user.visitor).not.toBeNull());
    await flush();
    expect(paths()).toEqual(['auth/visitor/new']);
    expect(console.error).toHaveBeenCalledWith('Error during app initialization:', expect.any(Error));
    expect(console.log).toHaveBeenCalledWith('App initialization complete');
  });
});

const wrapperFor = (store: ReturnType<typeof createAppStore>['store']) =>
  function Wrapper({ children }: { children: ReactNode }) {
    return <Provider store={store}>{children}</Provider>;
  };

describe('refresh timer and notices', () => {
  it('refreshes every 25 minutes once initialised, never before', async () => {
    vi.useFakeTimers();
    const { store } = createAppStore();
    const spy = vi.spyOn(store, 'dispatch');
    // Only the thunks started here count (the store's own rehydration also dispatches).
    const dispatch = { calls: () => spy.mock.calls.filter(([action]) => typeof action === 'function').length };
    const { rerender, unmount } = renderHook(({ ready }) => useTokenRefreshTimer(ready), {
      initialProps: { ready: false },
      wrapper: wrapperFor(store),
    });
    await act(() => vi.advanceTimersByTimeAsync(TOKEN_REFRESH_INTERVAL_MS));
    expect(dispatch.calls()).toBe(0);
    rerender({ ready: true });
    await act(() => vi.advanceTimersByTimeAsync(TOKEN_REFRESH_INTERVAL_MS - 1));
    expect(dispatch.calls()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(dispatch.calls()).toBe(1);
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(TOKEN_REFRESH_INTERVAL_MS * 2));
    expect(dispatch.calls()).toBe(1);
    vi.useRealTimers();
  });

  it.each([
    [4031001, 'x', '/app/search', 'en', { kind: 'error', text: 'You do not have permission to access this resource.' }],
    [403, 'Forbidden', '/app/search', 'en', { kind: 'warning', text: 'You do not have permission to access this resource.' }],
    [429, 'Too Many Requests', '/app/search', 'en', { kind: 'warning', text: 'You have reached your usage limit. Please try again later.' }],
    [500, 'Internal Server Error', '/app/search', 'en', { kind: 'error', text: 'Server error: Internal Server Error (500)' }],
    [422, 'Unprocessable Entity', '/app/search', 'en', { kind: 'error', text: 'Request error: Unprocessable Entity (422)' }],
    [404, 'Not Found', '/app/search', 'en', { kind: 'error', text: 'Not Found' }],
    [500, 'Internal Server Error', '/app/search', 'zh', { kind: 'error', text: '服务器错误：Internal Server Error（500）' }],
    [422, 'Unprocessable Entity', '/app/search', 'zh', { kind: 'error', text: '请求错误：Unprocessable Entity（422）' }],
    [502, 'Bad Gateway', '/app/search', 'zh', { kind: 'error', text: '请求失败：Bad Gateway（502）' }],
    [429, 'Too Many Requests', '/app/search', 'zh', { kind: 'warning', text: '您的使用额度已用完，请稍后再试。' }],
    [404, 'Not Found', '/app/ai-feeds', 'en', null],
    [401, 'Unauthorized', '/app/search', 'en', null],
    [502, '', '/app/search', 'en', null],
  ])('status %s (%s) on %s in %s', async (status, statusText, path, language, expected) => {
    await i18n.loadLanguages(language);
    expect(noticeFor({ status, statusText }, i18n.getFixedT(language), path)).toEqual(expected);
  });

  // The handler shows a notice once the task that raised it has run (a screen may claim it first).
  const nextTask = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

  it('three 500s within two seconds show one message; the handler unsubscribes on unmount', async () => {
    const api = { error: vi.fn(), warning: vi.fn() };
    const { store } = createAppStore();
    const { unmount } = renderHook(() => useNetworkErrorHandler(api), { wrapper: wrapperFor(store) });
    const bus = getGlobalEventBus();
    for (let i = 0; i < 3; i += 1) bus.emit(EVENT_BUS_KEY.networkError, { status: 500, statusText: 'Internal Server Error' });
    await nextTask();
    expect(api.error).toHaveBeenCalledTimes(1);
    expect(api.error).toHaveBeenCalledWith('Server error: Internal Server Error (500)');
    unmount();
    expect(bus.events.has(EVENT_BUS_KEY.networkError)).toBe(false);
  });
});
