// Institutions that sign in through their own connector, the fetched list's conversion, and the
// provider's authorisation address.
import { getDesktopDeepLinkScheme, getLogtoClientId, getLogtoEndpoint, getOssUrl } from '@tessarka/common/env';
import { storeSignInState } from '../../store/storedKeys';
import { resources } from '../../i18n';
import { builtInInstitutions as builtInInstitutionsZh } from '../../i18n/locales/zh/builtInInstitutions';
import { schemeAndHost } from '../../utils/url';
import { getAuthGatewayBase } from './shellSettings';

export interface Institution {
  id: string;
  zh: string;
  en: string;
  icon: string;
  directSignIn: string;
  scope: string;
}

export const DEFAULT_INSTITUTION_ICON = `${getOssUrl()}/static/institution/default-university.png`;

export const mockInstitutions: Institution[] = [
  {
    id: '1',
    zh: builtInInstitutionsZh.northshore,
    en: resources.en.translation.auth.builtInInstitutions.northshore,
    icon: `${getOssUrl()}/static/institution/northshore.png`,
    directSignIn: 'social:northshore',
    scope: 'openid profile email',
  },
  {
    id: '2',
    zh: builtInInstitutionsZh.xichuan,
    en: resources.en.translation.auth.builtInInstitutions.xichuan,
    icon: `${getOssUrl()}/static/institution/xichuan.png`,
    directSignIn: 'social:xichuan',
    scope: 'openid profile',
  },
];

export interface Organization {
  id?: unknown;
  zh?: unknown;
  en?: unknown;
  icon?: unknown;
  directSignIn?: unknown;
  scope?: unknown;
}

const text = (value: unknown, fallback = '') => (typeof value === 'string' ? value : value == null ? fallback : String(value));

export function convertOrganizationToInstitution(organization: Organization): Institution {
  return {
    id: text(organization.id),
    zh: text(organization.zh),
    en: text(organization.en),
    directSignIn: text(organization.directSignIn),
    icon: text(organization.icon) || DEFAULT_INSTITUTION_ICON,
    scope: text(organization.scope) || 'openid profile email',
  };
}

export const organizationsUrl = (): string => `${getAuthGatewayBase()}/api/auth/organizations`;

/** The built-in list followed by the fetched organisations (without "social:default"). */
export async function fetchInstitutions(fetcher: typeof fetch = fetch): Promise<Institution[]> {
  try {
    const response = await fetcher(organizationsUrl());
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const answer = (await response.json()) as { code?: unknown; data?: unknown };
    if (answer?.code !== 0 || !Array.isArray(answer.data)) throw new Error('Unexpected organizations answer');
    const fetched = (answer.data as Organization[])
      .map(convertOrganizationToInstitution)
      .filter((institution) => institution.directSignIn !== 'social:default');
    return [...mockInstitutions, ...fetched];
  } catch (error) {
    console.error('Failed to fetch organizations:', error);
    return mockInstitutions;
  }
}

export function matchInstitutions(list: Institution[], query: string): Institution[] {
  const needle = query.toLowerCase();
  return list.filter((institution) => institution.zh.toLowerCase().includes(needle) || institution.en.toLowerCase().includes(needle));
}

/**
 * The return address: "app_redirect_uri" whole when it is absolute on the page's own origin or the
 * desktop's sign-in deep link; anything else returns to the own search page.
 */
export function safeRedirectUri(candidate: string | null, origin: string): string {
  const fallback = `${origin}/app/search`;
  if (!candidate) return fallback;
  try {
    const url = new URL(candidate);
    // Scheme and host, not `url.origin`: that reads "null" for the desktop's own scheme.
    if (schemeAndHost(url) === origin) return candidate;
    if (url.protocol === `${getDesktopDeepLinkScheme()}:` && url.host === 'callback') return candidate;
  } catch {
    // Not an absolute address.
  }
  return fallback;
}

export { OIDC_STATE_KEY } from '../../store/storedKeys';

function randomHex(digits: number): string {
  const bytes = new Uint8Array(digits / 2);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** The sign-in state: what the request carries plus 32 random hex digits, kept for ten minutes. */
export function createSignInState(request: Record<string, string>): string {
  const state = JSON.stringify({ ...request, nonce: randomHex(32) });
  storeSignInState(state);
  return state;
}

export function institutionAuthorizeUrl(institution: Institution, redirectUri: string): string {
  const request = {
    response_type: 'code',
    client_id: getLogtoClientId(),
    redirect_uri: redirectUri,
    scope: institution.scope,
    direct_sign_in: institution.directSignIn,
  };
  const state = createSignInState(request);
  const query = Object.entries({ ...request, state })
    .map(([key, value]) => `${key}=${encodeURIComponent(value)}`)
    .join('&');
  return `${getLogtoEndpoint()}/oidc/auth?${query}`;
}
