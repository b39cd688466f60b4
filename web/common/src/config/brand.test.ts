import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  BRAND_CONFIGS,
  getBrandConfig,
  getBrandSeoConfig,
  getBrandSiteName,
  getCurrentBrand,
  isCnBrand,
  isNavItemEnabled,
  resolveBrandRoutePolicy,
} from './brand';

afterEach(() => vi.unstubAllEnvs());

describe('brand profiles', () => {
  it('the desktop row', () => {
    expect(BRAND_CONFIGS.corvane).toMatchObject({
      region: 'global',
      primaryDomain: '',
      faviconUrl: '/assets/icon.png',
      defaultLocale: 'en',
      isGlobalEquivalent: true,
      displayName: 'Tessarka',
      seo: { titleTemplate: 'Tessarka' },
      defaultSearchRoute: '/search',
      enabledSearchRoutes: ['/app/search'],
      enabledNavItems: ['search', 'library', 'scholarQA'],
    });
    expect(Object.keys(BRAND_CONFIGS.corvane)).toEqual(Object.keys(BRAND_CONFIGS.unknown));
  });

  it.each([
    ['  CORVANE ', 'corvane'],
    ['corvane', 'corvane'],
    ['acme', 'unknown'],
    ['', 'unknown'],
  ])('getBrandConfig(%j) is the %s row', (id, row) => {
    expect(getBrandConfig(id)).toBe(BRAND_CONFIGS[row]);
  });

  it.each([
    [' Corvane ', 'corvane'],
    ['acme', 'unknown'],
    ['', 'unknown'],
  ])('configured brand %j -> current brand %s', (configured, current) => {
    vi.stubEnv('VITE_BRAND_ID', configured);
    expect(getCurrentBrand()).toBe(current);
  });

  it.each([
    ['library', undefined, true],
    ['scholarQA', undefined, true],
    ['feeds', undefined, false],
    ['projects', undefined, false],
    ['feeds', 'unknown', true],
  ])('isNavItemEnabled(%s, %s) = %s', (key, brand, enabled) => {
    expect(isNavItemEnabled(key, brand)).toBe(enabled);
  });

  it('no row is a cn brand; every id gets the same site name', () => {
    expect(isCnBrand()).toBe(false);
    expect(isCnBrand('unknown')).toBe(false);
    expect(['corvane', 'unknown', 'acme'].map(getBrandSiteName)).toEqual(['Tessarka', 'Tessarka', 'Tessarka']);
  });

  it('the desktop brand has no site URL, so no robots and no sitemap', () => {
    expect(getBrandSeoConfig()).toEqual({
      brandId: 'corvane',
      siteName: 'Tessarka',
      siteUrl: null,
      metadataBase: null,
      faviconUrl: '/assets/icon.png',
      robots: { index: false, follow: false },
      emitSitemap: false,
    });
  });

  it.each(['?code=abc&state=s', '', '?q=x'])('every location is allowed (%s)', (search) => {
    expect(resolveBrandRoutePolicy({ brandId: 'corvane', pathname: '/app/search', search })).toEqual({ action: 'allow' });
  });
});
