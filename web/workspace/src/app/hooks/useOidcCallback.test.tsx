import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { App as AntApp } from 'antd';
import { http, HttpResponse } from 'msw';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter, useLocation, useNavigate, type NavigateFunction } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { captureAnalyticsEvent } from '../../lib/analytics';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import i18n from '../../i18n';
import { createAppStore } from '../store/createAppStore';
import { sessionService } from '../../api/services/sessions';
import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../test/service';
import { AUTH_OVERLAY_ID, removeAuthOverlay } from '../../entities/user';
import { SIGN_IN_EXCHANGE_WAIT_MS, loginTypeOf, useOidcCallback } from './useOidcCallback';

vi.mock('../../lib/analytics', () => ({ captureAnalyticsEvent: vi.fn() }));

const service = useServiceFixtures();
const STATE = JSON.stringify({ q: encodeURIComponent('graph neural networks'), csrf: 'ab'.repeat(16) });
const PLAIN_STATE = JSON.stringify({ csrf: 'cd'.repeat(16) });

let where = '';
let navigate: NavigateFunction;

function Probe() {
  useOidcCallback();
  const location = useLocation();
  navigate = useNavigate();
  where = location.pathname + location.search;
  return null;
}

function mount(entry: string) {
  const { store } = createAppStore();
  render(
    <Provider store={store}>
      <I18nextProvider i18n={i18n}>
        <AntApp>
          <MemoryRouter initialEntries={[entry]}>
            <Probe />
          </MemoryRouter>
        </AntApp>
      </I18nextProvider>
    </Provider>,
  );
  return store;
}

const exchanges = () => service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/callback');
// A short window in which nothing more may happen (for checks that something does not happen).
const settle = () => act(() => new Promise((r) => setTimeout(r, 60)));
// Until the tasks queued so far have run (the promise callbacks set off by an answer included).
const afterTasks = () => new Promise((r) => setTimeout(r, 0));
const returning = (state: string | null, extra = '') =>
  `/app/search?code=c-1${state === null ? '' : `&state=${encodeURIComponent(state)}`}${extra}`;

beforeEach(() => {
  vi.mocked(captureAnalyticsEvent).mockClear();
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

describe('the returning code', () => {
  it.each([
    // stored, returned, exchanged
    ['equal', STATE, STATE, true],
    ['another', STATE, PLAIN_STATE, false],
    ['none returned', STATE, null, false],
    ['none stored', null, STATE, false],
  ])('state %s', async (_name, stored, returned, exchanged) => {
    if (stored) StorageTTL.set(STORAGE_KEYS.OIDC_STATE, stored, { expiresInMs: 600_000 });
    mount(returning(returned));
    // Either way the return ends with the code out of the address: on the new session's page after
    // the exchange, or on "/app/search" when it is refused.
    await waitFor(() => expect(where).not.toContain('code='));
    if (!exchanged) expect(where).toBe('/app/search');
    expect(exchanges()).toHaveLength(exchanged ? 1 : 0);
    // The key goes only with the exchange; a forged return leaves it for the real one.
    expect(StorageTTL.get(STORAGE_KEYS.OIDC_STATE)).toBe(exchanged ? null : stored);
    // A refused return says so.
    if (!exchanged) expect(await screen.findByText('Sign-in did not complete. Please sign in again.')).toBeTruthy();
  });

  it("the provider's refusal: the address loses the return's keys, keeps the others, and the user is told", async () => {
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, PLAIN_STATE);
    mount(`/app/library?tab=2&error=access_denied&error_description=${encodeURIComponent('User cancelled')}&state=${encodeURIComponent(PLAIN_STATE)}`);
    await waitFor(() => expect(where).toBe('/app/library?tab=2'));
    expect(await screen.findByText('Sign-in did not complete. Please sign in again.')).toBeTruthy();
    expect(exchanges()).toHaveLength(0);
  });

  it('with q: exchange, visitor gone, session created with the stored category, lands on it', async () => {
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, STATE);
    StorageTTL.set(STORAGE_KEYS.VISITOR, { visitor_id: 'v-7f3c', api_key: 'k' });
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'quick_search');
    const store = mount(returning(STATE, '&idp=Google'));
    await waitFor(() => expect(where).toBe('/app/search/5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90?q=graph%20neural%20networks'));
    const [exchange] = exchanges();
    expect(exchange.url.searchParams.get('visitor_id')).toBe('v-7f3c');
    expect(exchange.url.searchParams.get('redirect_uri')).toBe(`${window.location.origin}/app/search`);
    const created = service.requests.find((r) => r.url.pathname === '/api/v1/search/session/new')!;
    expect(JSON.parse(created.body)).toEqual({ title: 'graph neural networks', category: 'quick_search' });
    expect(StorageTTL.get(STORAGE_KEYS.VISITOR)).toBeNull();
    expect(store.getState().user.user).toMatchObject({ user_id: 'u-42' });
    expect(captureAnalyticsEvent).toHaveBeenCalledWith('user_login_finished', { login_type: 'google', is_success: true });
  });

  it('without q lands on /app/search; a refused exchange cleans the address and says so', async () => {
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, PLAIN_STATE);
    mount(returning(PLAIN_STATE));
    await waitFor(() => expect(where).toBe('/app/search'));

    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, STATE);
    service.answerWithFixture('user-callback-refused');
    mount(returning(STATE, '&tab=2'));
    await waitFor(() => expect(where).toBe('/app/search?tab=2'));
    expect(await screen.findByText('Sign-in did not complete. Please sign in again.')).toBeTruthy();
    expect(captureAnalyticsEvent).toHaveBeenLastCalledWith('user_login_finished', { login_type: 'email', is_success: false });
  });

  it.each([
    ['signs the user in', 'user-callback', '/app/search'],
    ['is refused', 'user-callback-refused', '/app/search?tab=2'],
  ])('while a held exchange runs the user is told it is signing in; when it %s the notice goes and the address is clean', async (_name, fixture, landing) => {
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, PLAIN_STATE);
    let answer: () => void = () => undefined;
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/auth/user/callback`, async ({ request }) => {
        service.requests.push({ method: 'GET', url: new URL(request.url), headers: {}, body: '' });
        await new Promise<void>((resolve) => (answer = resolve));
        return fixtureResponse(fixtureByName(fixture));
      }),
    );
    mount(returning(PLAIN_STATE, '&tab=2'));
    expect(await screen.findByText('Signing you in...')).toBeTruthy();
    expect(exchanges()).toHaveLength(1);
    expect(where).toContain('code=');
    answer();
    await waitFor(() => expect(where).toBe(landing));
    await waitFor(() => expect(screen.queryByText('Signing you in...')).toBeNull());
  });

  // The exchange is held until the test lets it answer; `answered` settles once that answer has gone out.
  function holdExchange(fixture = 'user-callback') {
    let answer: () => void = () => undefined;
    let sent: () => void = () => undefined;
    const answered = new Promise<void>((resolve) => (sent = resolve));
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/auth/user/callback`, async ({ request }) => {
        service.requests.push({ method: 'GET', url: new URL(request.url), headers: {}, body: '' });
        await new Promise<void>((resolve) => (answer = resolve));
        queueMicrotask(sent);
        return fixtureResponse(fixtureByName(fixture));
      }),
    );
    return { answer: () => answer(), answered };
  }

  describe('a held exchange has a bounded wait and can be cancelled', () => {
    beforeEach(() => {
      // The page's clock is the test's; it also runs on its own so that waiting for the screen works.
      vi.useFakeTimers({ shouldAdvanceTime: true, toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    });
    afterEach(() => {
      vi.useRealTimers();
      removeAuthOverlay();
    });

    it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>]>([
      [
        'the wait runs out at 30 s',
        async () => {
          act(() => vi.advanceTimersByTime(SIGN_IN_EXCHANGE_WAIT_MS - 1_000));
          // Still waiting a second before the bound.
          expect(screen.getByText('Signing you in...')).toBeTruthy();
          expect(where).toContain('code=');
          act(() => vi.advanceTimersByTime(1_000));
        },
      ],
      ['the user presses Cancel', (user) => user.click(screen.getByRole('button', { name: 'Cancel' }))],
    ])('%s: it did not complete, the address is clean, Sign In starts again, and the late answer signs nobody in', async (_name, end) => {
      const user = userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
      vi.spyOn(window, 'open').mockImplementation(() => null);
      StorageTTL.set(STORAGE_KEYS.OIDC_STATE, PLAIN_STATE);
      const exchange = holdExchange();
      const store = mount(returning(PLAIN_STATE, '&tab=2'));
      expect(await screen.findByText('Signing you in...')).toBeTruthy();
      expect(screen.getByRole('button', { name: 'Cancel' })).toBeTruthy();
      await end(user);
      expect(await screen.findByText('Sign-in did not complete. Please sign in again.')).toBeTruthy();
      await waitFor(() => expect(where).toBe('/app/search?tab=2'));
      await waitFor(() => expect(screen.queryByText('Signing you in...')).toBeNull());
      expect(captureAnalyticsEvent).toHaveBeenLastCalledWith('user_login_finished', { login_type: 'email', is_success: false });

      // The service answers after all: the page has given the exchange up.
      exchange.answer();
      await act(() => exchange.answered.then(afterTasks));
      expect(store.getState().user.user).toBeNull();
      expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toBeNull();
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBeNull();
      expect(exchanges()).toHaveLength(1);

      // Sign In on the notice starts the sign-in again.
      await user.click(screen.getByRole('button', { name: 'Sign In' }));
      expect(document.getElementById(AUTH_OVERLAY_ID)).toBeTruthy();
      await waitFor(() => expect(window.open).toHaveBeenCalledWith(expect.stringContaining('/oidc/auth?'), '_self'));
    });

    it('an exchange that answers in time signs the user in, and nothing undoes it at 30 s', async () => {
      StorageTTL.set(STORAGE_KEYS.OIDC_STATE, PLAIN_STATE);
      const exchange = holdExchange();
      const store = mount(returning(PLAIN_STATE));
      expect(await screen.findByText('Signing you in...')).toBeTruthy();
      act(() => vi.advanceTimersByTime(SIGN_IN_EXCHANGE_WAIT_MS / 2));
      exchange.answer();
      await waitFor(() => expect(where).toBe('/app/search'));
      act(() => vi.advanceTimersByTime(SIGN_IN_EXCHANGE_WAIT_MS));
      await act(afterTasks);
      expect(store.getState().user.user).toMatchObject({ user_id: 'u-42' });
      expect(screen.queryByText('Sign-in did not complete. Please sign in again.')).toBeNull();
    });
  });

  it('a refused session creation leaves the page where it is, signed in', async () => {
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, STATE);
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/search/session/new`, () => HttpResponse.json({ success: false, message: 'no' })),
    );
    // The page would move on right after the creation's answer: that answer is awaited, then
    // whatever it set off.
    let creation: Promise<unknown> | undefined;
    const createSearch = sessionService.createSearch;
    vi.spyOn(sessionService, 'createSearch').mockImplementation((record) => (creation = createSearch(record)));
    const entry = returning(STATE);
    const store = mount(entry);
    await waitFor(() => expect(creation).toBeDefined());
    await act(() => creation!.then(afterTasks, afterTasks));
    expect(where).toBe(entry);
    expect(store.getState().user.user).not.toBeNull();
  });

  it('in the desktop the account database opens before the page moves on', async () => {
    const order: string[] = [];
    const { invoke } = installFakeBridge((name) => {
      order.push(name);
      return name === 'init_account_db' ? { accountId: 'u-42', schemaVersion: 1 } : { ready: true };
    });
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, PLAIN_STATE);
    const store = mount(returning(PLAIN_STATE));
    await waitFor(() => expect(where).toBe('/app/search'));
    expect(order).toEqual(['init_account_db', 'get_local_bootstrap_status']);
    expect(invoke).toHaveBeenCalledWith('init_account_db', { accountId: 'u-42' });
    expect(exchanges()[0].url.searchParams.get('redirect_uri')).toBe('tessarka://callback');
    expect(store.getState().localDb.initialized).toBe(true);
  });

  it('two codes within 2 s on one mounted layout give one exchange', async () => {
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, STATE);
    service.answerWithFixture('user-callback-refused');
    mount(returning(STATE));
    // The first return is refused and leaves the address.
    await waitFor(() => expect(where).toBe('/app/search'));
    expect(exchanges()).toHaveLength(1);
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, STATE);
    await act(async () => navigate(returning(STATE, '&again=1')));
    // The second is dropped at once: nothing it could set off comes within a short while.
    await settle();
    expect(exchanges()).toHaveLength(1);
    expect(where).toBe('/app/search?code=c-1&state=' + encodeURIComponent(STATE) + '&again=1');
  });

  it('no log line carries the code or the state', async () => {
    const lines: unknown[][] = [];
    for (const level of ['log', 'warn', 'error', 'info'] as const) {
      vi.spyOn(console, level).mockImplementation((...args) => void lines.push(args));
    }
    StorageTTL.set(STORAGE_KEYS.OIDC_STATE, STATE);
    mount(returning('{"broken', ''));
    mount(returning(STATE));
    // Both returns have run their course: the broken one is refused, the other signs in and asks
    // for its session.
    expect(await screen.findByText('Sign-in did not complete. Please sign in again.')).toBeTruthy();
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname === '/api/v1/search/session/new')).toBe(true));
    await settle();
    const text = JSON.stringify(lines);
    expect(text).not.toContain('c-1');
    expect(text).not.toContain('abababab');
  });

  it.each([
    ['?idp=Google', 'google'],
    ['?provider=apple-id', 'apple'],
    ['?login_type=AppleId&idp=google', 'google'],
    ['?login_type=sms', 'email'],
    ['', 'email'],
  ])('login type of %s is %s', (query, type) => {
    expect(loginTypeOf(new URLSearchParams(query))).toBe(type);
  });
});
