// Build settings: fixed when the page is built (the .env files of this package), read only through
// these getters. Each getter tries the "VITE_" name, then the "NEXT_PUBLIC_" name (what a server-side
// build of the same code would supply), then its fallback.

type SettingSource = () => string | boolean | undefined;

// Literal property reads, so the bundler replaces each with its build value.
const DIRECT_SETTINGS: Record<string, SettingSource> = {
  VITE_API_BASE_URL: () => import.meta.env.VITE_API_BASE_URL,
  VITE_HTTP_PREFIX: () => import.meta.env.VITE_HTTP_PREFIX,
  VITE_BRAND_ID: () => import.meta.env.VITE_BRAND_ID,
  VITE_REGION: () => import.meta.env.VITE_REGION,
  VITE_MODE: () => import.meta.env.VITE_MODE,
  VITE_ENV_MODE: () => import.meta.env.VITE_ENV_MODE,
  VITE_DESKTOP_DEEP_LINK_SCHEME: () => import.meta.env.VITE_DESKTOP_DEEP_LINK_SCHEME,
  VITE_DOMAIN_URL: () => import.meta.env.VITE_DOMAIN_URL,
  VITE_OSS_URL: () => import.meta.env.VITE_OSS_URL,
  VITE_SEO_OSS_URL: () => import.meta.env.VITE_SEO_OSS_URL,
  VITE_LOGTO_ENDPOINT: () => import.meta.env.VITE_LOGTO_ENDPOINT,
  VITE_LOGTO_CLIENT_ID: () => import.meta.env.VITE_LOGTO_CLIENT_ID,
  VITE_POSTHOG_KEY: () => import.meta.env.VITE_POSTHOG_KEY,
  VITE_POSTHOG_API_HOST: () => import.meta.env.VITE_POSTHOG_API_HOST,
  VITE_SHARED_UTM: () => import.meta.env.VITE_SHARED_UTM,
  VITE_MODEL_TOKEN: () => import.meta.env.VITE_MODEL_TOKEN,
  VITE_LUMARO_VERSION: () => import.meta.env.VITE_LUMARO_VERSION,
  NEXT_PUBLIC_API_BASE_URL: () => import.meta.env.NEXT_PUBLIC_API_BASE_URL,
  NEXT_PUBLIC_HTTP_PREFIX: () => import.meta.env.NEXT_PUBLIC_HTTP_PREFIX,
  NEXT_PUBLIC_BRAND_ID: () => import.meta.env.NEXT_PUBLIC_BRAND_ID,
  NEXT_PUBLIC_REGION: () => import.meta.env.NEXT_PUBLIC_REGION,
  NEXT_PUBLIC_MODE: () => import.meta.env.NEXT_PUBLIC_MODE,
  NEXT_PUBLIC_ENV_MODE: () => import.meta.env.NEXT_PUBLIC_ENV_MODE,
  NEXT_PUBLIC_DESKTOP_DEEP_LINK_SCHEME: () => import.meta.env.NEXT_PUBLIC_DESKTOP_DEEP_LINK_SCHEME,
  NEXT_PUBLIC_DOMAIN_URL: () => import.meta.env.NEXT_PUBLIC_DOMAIN_URL,
  NEXT_PUBLIC_OSS_URL: () => import.meta.env.NEXT_PUBLIC_OSS_URL,
  NEXT_PUBLIC_SEO_OSS_URL: () => import.meta.env.NEXT_PUBLIC_SEO_OSS_URL,
  NEXT_PUBLIC_LOGTO_ENDPOINT: () => import.meta.env.NEXT_PUBLIC_LOGTO_ENDPOINT,
  NEXT_PUBLIC_LOGTO_CLIENT_ID: () => import.meta.env.NEXT_PUBLIC_LOGTO_CLIENT_ID,
  NEXT_PUBLIC_POSTHOG_KEY: () => import.meta.env.NEXT_PUBLIC_POSTHOG_KEY,
  NEXT_PUBLIC_POSTHOG_API_HOST: () => import.meta.env.NEXT_PUBLIC_POSTHOG_API_HOST,
  NEXT_PUBLIC_SHARED_UTM: () => import.meta.env.NEXT_PUBLIC_SHARED_UTM,
  NEXT_PUBLIC_MODEL_TOKEN: () => import.meta.env.NEXT_PUBLIC_MODEL_TOKEN,
  NEXT_PUBLIC_LUMARO_VERSION: () => import.meta.env.NEXT_PUBLIC_LUMARO_VERSION,
};

const asText = (value: unknown): string | undefined =>
  value === undefined || value === null ? undefined : String(value);

/** The settings block's value for `name`, or `fallback` when it is missing or empty. */
export function getEnvVar(name: string, fallback = ''): string {
  const block = import.meta.env as Record<string, unknown>;
  const value = asText(block[name]);
  return value === undefined || value === '' ? fallback : value;
}

/** The build value of a known setting name; any other name answers nothing. */
export function getDirectEnvVar(name: string): string | undefined {
  const source = DIRECT_SETTINGS[name];
  return source ? asText(source()) : undefined;
}

function setting(suffix: string, fallback: string): string {
  return getEnvVar(`VITE_${suffix}`) || getEnvVar(`NEXT_PUBLIC_${suffix}`) || fallback;
}

export const getApiBaseUrl = (): string => setting('API_BASE_URL', '');
export const getHttpPrefix = (fallback = '/api/v1'): string => setting('HTTP_PREFIX', fallback);
export const getBrandId = (): string => setting('BRAND_ID', '');
export const getRegion = (): string => setting('REGION', '');
export const getMode = (): string => setting('MODE', 'development');
export const getEnvMode = (): string => setting('ENV_MODE', 'development');
export const getDesktopDeepLinkScheme = (): string => setting('DESKTOP_DEEP_LINK_SCHEME', 'tessarka');
export const getSiteUrl = (): string | null => setting('DOMAIN_URL', '') || null;
export const getOssUrl = (): string => setting('OSS_URL', '');
export const getSeoOssUrl = (): string => setting('SEO_OSS_URL', '');
export const getLogtoClientId = (): string => setting('LOGTO_CLIENT_ID', '');
export const getPosthogKey = (): string => setting('POSTHOG_KEY', '');
export const getPosthogHost = (): string => setting('POSTHOG_API_HOST', '');
export const getSharedUtmRaw = (): string => setting('SHARED_UTM', '?utm_source=share');

export function getLogtoEndpoint(): string {
  return (
    getDirectEnvVar('VITE_LOGTO_ENDPOINT') ||
    getDirectEnvVar('NEXT_PUBLIC_LOGTO_ENDPOINT') ||
    getEnvVar('VITE_LOGTO_ENDPOINT') ||
    getEnvVar('NEXT_PUBLIC_LOGTO_ENDPOINT') ||
    ''
  );
}

export function getModelToken(): number {
  const parsed = Number.parseInt(setting('MODEL_TOKEN', ''), 10);
  return Number.isNaN(parsed) ? 0 : parsed;
}

export function getLumaroVersion(): number[] {
  const raw = setting('LUMARO_VERSION', '');
  if (!raw) return [];
  return raw
    .split(',')
    .map((part) => part.trim().replace('Lumaro-', ''))
    .map((part) => (part === '' ? Number.NaN : Number(part)))
    .filter((n) => !Number.isNaN(n));
}

export function isGlobalWebsite(): boolean {
  const region = getEnvVar('VITE_REGION');
  if (region) return region === 'global';
  return getEnvVar('NEXT_PUBLIC_REGION') === 'global';
}

const POSTHOG_ENV_BY_MODE: Record<string, string> = { development: 'dev', production: 'prod', pre: 'pre' };

/** The analytics environment label ("prod" for the desktop build). */
export function getPostHogEnv(): string {
  return (isGlobalWebsite() ? '' : 'sh_') + (POSTHOG_ENV_BY_MODE[getEnvMode()] ?? '');
}

/** The content host's folder of this environment. */
export function prefixOssUrl(): string {
  const mode = getEnvMode();
  if (mode === 'production') return 'tessarka-prod';
  if (mode === 'pre') return 'tessarka-pre';
  return 'tessarka-dev';
}

export const getOssRegion = (): string => (isGlobalWebsite() ? 'oss-ap-southeast-1' : 'oss-cn-shanghai');

/** Developer tooling is on only in a non-production build running in a browser. */
export function isDevToolsEnabled(): boolean {
  if (typeof window === 'undefined') return false;
  return getMode() !== 'production';
}
