// Sign-in, sign-up and sign-out at the provider. Every authorization request carries a `state`
// holding a random value that is kept in storage; only a return with exactly that state is
// exchanged for a session (see useOidcCallback), so a forged link cannot sign anybody in.
import { getLogtoClientId, getLogtoEndpoint } from '@tessarka/common/env';
import { getDesktopCallbackUrl, isDesktopRuntime, openSystemUrl } from '@tessarka/common/desktop';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { forgetLastSearch, forgetProviderSessionState, storeSignInState } from '../../store/storedKeys';

const SEARCH_PATH_PREFIXES = ['/scholar-search', '/app/search', '/app/shared'];
export const SIGN_IN_DELAY_MS = 150;

const currentPath = () => window.location.pathname;

/** Where the provider sends the code: the deep link in the desktop, the search page in a browser. */
export function getLogtoAuthRedirectUri(): string {
  if (isDesktopRuntime()) return getDesktopCallbackUrl();
  return `${window.location.origin}/app/search`;
}

function providerAddress(page: string): string {
  const base = getLogtoEndpoint();
  return `${base.endsWith('/') ? base : `${base}/`}${page}`;
}

function randomHex(digits: number): string {
  const bytes = new Uint8Array(digits / 2);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** A new state text for one authorization request, remembered for ten minutes. */
export function createOidcState(q?: string): string {
  const record: Record<string, string> = {};
  if (q !== undefined) record.q = encodeURIComponent(q);
  record.csrf = randomHex(32);
  const state = JSON.stringify(record);
  storeSignInState(state);
  return state;
}

function authorizeUrl(state: string, extra: Record<string, string> = {}): string {
  const params = new URLSearchParams();
  params.set('response_type', 'code');
  params.set('client_id', getLogtoClientId());
  params.set('redirect_uri', getLogtoAuthRedirectUri());
  params.set('scope', 'openid email profile');
  params.set('state', state);
  for (const [key, value] of Object.entries(extra)) params.set(key, value);
  return `${providerAddress('oidc/auth')}?${params.toString()}`;
}

/** Opens a provider page: the system browser in the desktop, else this window. */
export async function openAuthUrl(url: string): Promise<void> {
  if (await openSystemUrl(url)) return;
  window.open(url, '_self');
}

export function buildSignInUrl(): string {
  const path = currentPath();
  const lastSearch = SEARCH_PATH_PREFIXES.some((prefix) => path.startsWith(prefix))
    ? StorageTTL.get<string>(STORAGE_KEYS.LAST_SEARCH)
    : null;
  const text = typeof lastSearch === 'string' && lastSearch !== '' ? lastSearch : undefined;
  const url = authorizeUrl(createOidcState(text));
  if (path === '/scholar-search' && text !== undefined) forgetLastSearch();
  return url;
}

export function signInLogto(): Promise<void> {
  const url = buildSignInUrl();
  return new Promise((resolve) => {
    setTimeout(() => resolve(openAuthUrl(url)), SIGN_IN_DELAY_MS);
  });
}

export function buildSignUpUrl(): string {
  return authorizeUrl(createOidcState(), { first_screen: 'register' });
}

export function signUpLogto(): Promise<void> {
  return openAuthUrl(buildSignUpUrl());
}

export function buildLogoutUrl(): string {
  const redirect = isDesktopRuntime() ? getDesktopCallbackUrl('/logout') : `${window.location.origin}/logout`;
  const params = new URLSearchParams();
  params.set('post_logout_redirect_uri', redirect);
  params.set('client_id', getLogtoClientId());
  return `${providerAddress('oidc/session/end')}?${params.toString()}`;
}

export async function logoutLogto(): Promise<void> {
  const url = buildLogoutUrl();
  forgetProviderSessionState();
  await openAuthUrl(url);
}
