// Brand profiles: which navigation items exist, the default search route and the site's name.
import { getBrandId, getEnvVar } from './env';

export type BrandRegion = 'global' | 'cn' | 'unknown';

export interface BrandConfig {
  brandId: string;
  region: BrandRegion;
  primaryDomain: string;
  supportEmail: string;
  faviconUrl: string;
  defaultLocale: string;
  isGlobalEquivalent: boolean;
  displayName: string;
  seo: { titleTemplate: string };
  defaultSearchRoute: string;
  enabledSearchRoutes: string[];
  enabledNavItems: string[];
}

export const DEFAULT_SEARCH_ROUTE = '/search';
export const DEFAULT_SEARCH_ENTRY_ROUTE = '/app/search';
export const DEFAULT_SEARCH_ROUTES = [DEFAULT_SEARCH_ENTRY_ROUTE];

export const CORVANE_NAV_ITEMS = ['search', 'library', 'scholarQA'];

/** Every navigation item key of the workspace (the fallback brand enables them all). */
export const ALL_NAV_ITEMS = [
  'search',
  'library',
  'scholarQA',
  'feeds',
  'webapp',
  'kestrin',
  'agent',
  'partnerSearch',
  'tavrix',
  'ideaDiscovery',
  'projects',
];

export const DESKTOP_BRAND_ID = 'corvane';
export const UNKNOWN_BRAND_ID = 'unknown';

/** The maker's support address, a build constant. */
export const SUPPORT_EMAIL = getEnvVar('VITE_SUPPORT_EMAIL');

export const BRAND_CONFIGS: Record<string, BrandConfig> = {
  [DESKTOP_BRAND_ID]: {
    brandId: DESKTOP_BRAND_ID,
    region: 'global',
    primaryDomain: '',
    supportEmail: SUPPORT_EMAIL,
    faviconUrl: '/assets/icon.png',
    defaultLocale: 'en',
    isGlobalEquivalent: true,
    displayName: 'Tessarka',
    seo: { titleTemplate: 'Tessarka' },
    defaultSearchRoute: DEFAULT_SEARCH_ROUTE,
    enabledSearchRoutes: DEFAULT_SEARCH_ROUTES,
    enabledNavItems: CORVANE_NAV_ITEMS,
  },
  [UNKNOWN_BRAND_ID]: {
    brandId: UNKNOWN_BRAND_ID,
    region: 'unknown',
    primaryDomain: '',
    supportEmail: '',
    faviconUrl: '/favicon.ico',
    defaultLocale: 'en',
    isGlobalEquivalent: false,
    displayName: '',
    seo: { titleTemplate: '' },
    defaultSearchRoute: DEFAULT_SEARCH_ROUTE,
    enabledSearchRoutes: DEFAULT_SEARCH_ROUTES,
    enabledNavItems: ALL_NAV_ITEMS,
  },
};

const normalizeBrandId = (id: string | null | undefined): string => (id ?? '').trim().toLowerCase();

const hasRow = (id: string) => Object.prototype.hasOwnProperty.call(BRAND_CONFIGS, id);

/** The configured brand when the table knows it, else "unknown". */
export function getCurrentBrand(): string {
  const id = normalizeBrandId(getBrandId());
  return id && hasRow(id) ? id : UNKNOWN_BRAND_ID;
}

export function getBrandConfig(brandId: string = getCurrentBrand()): BrandConfig {
  const id = normalizeBrandId(brandId);
  return id && hasRow(id) ? BRAND_CONFIGS[id] : BRAND_CONFIGS[UNKNOWN_BRAND_ID];
}

export const getCurrentBrandConfig = (): BrandConfig => getBrandConfig(getCurrentBrand());

export function isNavItemEnabled(key: string, brandId: string = getCurrentBrand()): boolean {
  return getBrandConfig(brandId).enabledNavItems.includes(key);
}

export const isCnBrand = (brandId: string = getCurrentBrand()): boolean => getBrandConfig(brandId).region === 'cn';

export const getBrandSiteName = (_brandId?: string): string => 'Tessarka';

export interface BrandSeoConfig {
  brandId: string;
  siteName: string;
  siteUrl: string | null;
  metadataBase: URL | null;
  faviconUrl: string;
  robots: { index: boolean; follow: boolean };
  emitSitemap: boolean;
}

export function getBrandSeoConfig(brandId: string = getCurrentBrand()): BrandSeoConfig {
  const config = getBrandConfig(brandId);
  const domain = config.primaryDomain.trim();
  const siteUrl = domain ? `https://${domain}` : null;
  let metadataBase: URL | null = null;
  if (siteUrl) {
    try {
      metadataBase = new URL(siteUrl);
    } catch {
      metadataBase = null;
    }
  }
  return {
    brandId: config.brandId,
    siteName: getBrandSiteName(config.brandId),
    siteUrl,
    metadataBase,
    faviconUrl: siteUrl ? `${siteUrl}${config.faviconUrl}` : config.faviconUrl,
    robots: { index: !!siteUrl, follow: !!siteUrl },
    emitSitemap: !!siteUrl,
  };
}

export type BrandRoutePolicy = { action: 'allow' } | { action: 'redirect'; target: string } | { action: 'notFound' };

export interface BrandLocation {
  brandId?: string;
  pathname: string;
  search?: string;
  locale?: string;
}

const SIGN_IN_ANSWER_KEYS = ['code', 'iss', 'state', 'error'];

/** The brand's decision on a location; sign-in answers are always let through. */
export function resolveBrandRoutePolicy(location: BrandLocation): BrandRoutePolicy {
  const query = new URLSearchParams(location.search ?? '');
  if (SIGN_IN_ANSWER_KEYS.some((key) => query.has(key))) return { action: 'allow' };
  // Both brands of this build let every location through.
  return { action: 'allow' };
}
