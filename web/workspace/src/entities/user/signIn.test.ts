import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { buildLogoutUrl, buildSignInUrl, buildSignUpUrl, getLogtoAuthRedirectUri, logoutLogto, openAuthUrl, signInLogto } from './signIn';

const go = (path: string) => window.history.replaceState(null, '', path);

beforeEach(() => vi.stubEnv('VITE_LOGTO_CLIENT_ID', 'client-9'));
afterEach(() => {
  vi.unstubAllEnvs();
  vi.useRealTimers();
  removeDesktopGlobals();
  go('/');
});

const stateOf = (url: string) => new URL(url, window.location.origin).searchParams.get('state');

describe('authorize addresses', () => {
  it.each([
    // path, last search, desktop, q in state, last search kept
    ['/app/search/x', 'graph neural networks', false, 'graph%20neural%20networks', true],
    ['/scholar-search', 'graph neural networks', false, 'graph%20neural%20networks', false],
    ['/app/shared/abc', 'a&b', true, 'a%26b', true],
    ['/app/library', 'graph neural networks', false, undefined, true],
    ['/app/search', null, true, undefined, true],
  ])('from %s with last search %s (desktop %s)', (path, lastSearch, desktop, q, kept) => {
    go(path);
    if (lastSearch) StorageTTL.set(STORAGE_KEYS.LAST_SEARCH, lastSearch);
    if (desktop) installFakeBridge();
    const url = buildSignInUrl();
    const parsed = new URL(url, window.location.origin);
    expect(parsed.pathname).toBe('/oidc/auth');
    expect([...parsed.searchParams.keys()]).toEqual(['response_type', 'client_id', 'redirect_uri', 'scope', 'state']);
    expect(url).toContain('scope=openid+email+profile');
    expect(parsed.searchParams.get('client_id')).toBe('client-9');
    expect(parsed.searchParams.get('redirect_uri')).toBe(desktop ? 'tessarka://callback' : `${window.location.origin}/app/search`);
    const state = JSON.parse(parsed.searchParams.get('state')!);
    expect(state.q).toBe(q);
    expect(state.csrf).toMatch(/^[0-9a-f]{32}$/);
    expect(Object.keys(state)).toEqual(q === undefined ? ['csrf'] : ['q', 'csrf']);
    expect(StorageTTL.get(STORAGE_KEYS.OIDC_STATE)).toBe(parsed.searchParams.get('state'));
    expect(StorageTTL.get(STORAGE_KEYS.LAST_SEARCH) !== null).toBe(lastSearch ? kept : false);
  });

  it('the provider address gets one "/" before its pages', () => {
    vi.stubEnv('VITE_LOGTO_ENDPOINT', 'http://127.0.0.1:18080/idp');
    expect(buildSignUpUrl().startsWith('http://127.0.0.1:18080/idp/oidc/auth?')).toBe(true);
    vi.stubEnv('VITE_LOGTO_ENDPOINT', 'http://127.0.0.1:18080/');
    expect(buildLogoutUrl().startsWith('http://127.0.0.1:18080/oidc/session/end?')).toBe(true);
  });

  it('sign-up sends state before first_screen; each request gets a new state', () => {
    const first = buildSignUpUrl();
    const keys = [...new URL(first, window.location.origin).searchParams.keys()];
    expect(keys.slice(-2)).toEqual(['state', 'first_screen']);
    expect(stateOf(buildSignUpUrl())).not.toBe(stateOf(first));
  });

  it.each([
    [false, (origin: string) => `${origin}/logout`],
    [true, () => 'tessarka://callback/logout'],
  ])('sign-out (desktop %s)', (desktop, redirect) => {
    if (desktop) installFakeBridge();
    const url = new URL(buildLogoutUrl(), window.location.origin);
    expect([...url.searchParams.entries()]).toEqual([
      ['post_logout_redirect_uri', redirect(window.location.origin)],
      ['client_id', 'client-9'],
    ]);
    expect(getLogtoAuthRedirectUri()).toBe(desktop ? 'tessarka://callback' : `${window.location.origin}/app/search`);
  });
});

describe('opening the provider', () => {
  it('the desktop asks the system browser; a refusal or a browser opens it in this window', async () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const { invoke } = installFakeBridge();
    await openAuthUrl('http://127.0.0.1:18080/oidc/auth');
    expect(invoke).toHaveBeenCalledWith('open_system_url', { url: 'http://127.0.0.1:18080/oidc/auth' });
    expect(open).not.toHaveBeenCalled();
    installFakeBridge(() => {
      throw new Error('Only http(s) URLs are supported');
    });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await openAuthUrl('/oidc/auth');
    expect(open).toHaveBeenCalledWith('/oidc/auth', '_self');
    open.mockRestore();
  });

  it('sign-in opens after 150 ms; sign-out removes the provider session keys', async () => {
    vi.useFakeTimers();
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    const done = signInLogto();
    await vi.advanceTimersByTimeAsync(149);
    expect(open).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(open).toHaveBeenCalledTimes(1);
    window.sessionStorage.setItem('logto_oidc_state', 'x');
    window.sessionStorage.setItem('logto_oidc_nonce', 'y');
    await logoutLogto();
    expect(window.sessionStorage.length).toBe(0);
    expect(open.mock.calls[1][0]).toContain('oidc/session/end');
    open.mockRestore();
  });
});
