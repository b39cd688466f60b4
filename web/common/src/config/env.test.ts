import { afterEach, describe, expect, it, vi } from 'vitest';

import * as env from './env';

afterEach(() => vi.unstubAllEnvs());

describe('build settings of the desktop build', () => {
  it.each([
    ['getHttpPrefix()', () => env.getHttpPrefix(), '/api/v1'],
    ['getHttpPrefix(arg): the setting wins', () => env.getHttpPrefix('/other'), '/api/v1'],
    ['getMode', env.getMode, 'production'],
    ['getEnvMode', env.getEnvMode, 'production'],
    ['getPostHogEnv', env.getPostHogEnv, 'prod'],
    ['prefixOssUrl', env.prefixOssUrl, 'tessarka-prod'],
    ['isDevToolsEnabled', env.isDevToolsEnabled, false],
    ['getDesktopDeepLinkScheme', env.getDesktopDeepLinkScheme, 'tessarka'],
    ['getBrandId', env.getBrandId, 'corvane'],
    ['getRegion', env.getRegion, 'global'],
    ['isGlobalWebsite', env.isGlobalWebsite, true],
    ['getOssRegion', env.getOssRegion, 'oss-ap-southeast-1'],
    ['getSiteUrl: null, not the empty text', env.getSiteUrl, null],
    ['getSharedUtmRaw', env.getSharedUtmRaw, '?utm_source=share'],
    ['getModelToken', env.getModelToken, 1000000],
    ['getLumaroVersion', env.getLumaroVersion, [20250906, 20251020]],
    ['getLogtoEndpoint (empty by default)', env.getLogtoEndpoint, ''],
  ])('%s', (_name, getter, expected) => {
    expect(getter()).toEqual(expected);
  });
});

describe('fallbacks when a setting is empty', () => {
  it.each([
    ['VITE_API_BASE_URL', env.getApiBaseUrl, ''],
    ['VITE_HTTP_PREFIX', () => env.getHttpPrefix(), '/api/v1'],
    ['VITE_HTTP_PREFIX', () => env.getHttpPrefix('/api/v2'), '/api/v2'],
    ['VITE_MODE', env.getMode, 'development'],
    ['VITE_ENV_MODE', env.getEnvMode, 'development'],
    ['VITE_DESKTOP_DEEP_LINK_SCHEME', env.getDesktopDeepLinkScheme, 'tessarka'],
    ['VITE_DOMAIN_URL', env.getSiteUrl, null],
    ['VITE_SHARED_UTM', env.getSharedUtmRaw, '?utm_source=share'],
    ['VITE_MODEL_TOKEN', env.getModelToken, 0],
    ['VITE_LUMARO_VERSION', env.getLumaroVersion, []],
    ['VITE_BRAND_ID', env.getBrandId, ''],
  ])('%s empty -> fallback', (name, getter, expected) => {
    vi.stubEnv(name, '');
    expect(getter()).toEqual(expected);
  });

  it('tries the "NEXT_PUBLIC_" name second, after a non-empty "VITE_" name', () => {
    vi.stubEnv('NEXT_PUBLIC_OSS_URL', 'https://next.example');
    vi.stubEnv('VITE_OSS_URL', '');
    expect(env.getOssUrl()).toBe('https://next.example');
    vi.stubEnv('VITE_OSS_URL', 'https://vite.example');
    expect(env.getOssUrl()).toBe('https://vite.example');
  });

  it('getEnvVar answers the fallback, or the empty text, for a name the block lacks', () => {
    expect(env.getEnvVar('VITE_NOT_A_SETTING', 'fb')).toBe('fb');
    expect(env.getEnvVar('VITE_NOT_A_SETTING')).toBe('');
  });

  it('getDirectEnvVar answers only the names of the settings table', () => {
    expect(env.getDirectEnvVar('VITE_BRAND_ID')).toBe('corvane');
    expect(env.getDirectEnvVar('NEXT_PUBLIC_BRAND_ID')).toBeUndefined();
    expect(env.getDirectEnvVar('VITE_NOT_A_SETTING')).toBeUndefined();
  });
});

describe('derived settings', () => {
  it('getLumaroVersion drops the parts that are no number, keeping the order', () => {
    vi.stubEnv('VITE_LUMARO_VERSION', 'Lumaro-20250906, Lumaro-next ,Lumaro-20251020');
    expect(env.getLumaroVersion()).toEqual([20250906, 20251020]);
  });

  it.each([
    ['global', 'production', 'prod', 'tessarka-prod'],
    ['cn', 'development', 'sh_dev', 'tessarka-dev'],
    ['cn', 'pre', 'sh_pre', 'tessarka-pre'],
    ['cn', 'staging', 'sh_', 'tessarka-dev'],
  ])('region %s, environment mode %s', (region, mode, posthog, folder) => {
    vi.stubEnv('VITE_REGION', region);
    vi.stubEnv('VITE_ENV_MODE', mode);
    expect(env.getPostHogEnv()).toBe(posthog);
    expect(env.prefixOssUrl()).toBe(folder);
  });

  it('isGlobalWebsite reads "NEXT_PUBLIC_REGION" only when "VITE_REGION" is unset', () => {
    vi.stubEnv('VITE_REGION', '');
    vi.stubEnv('NEXT_PUBLIC_REGION', 'global');
    expect(env.isGlobalWebsite()).toBe(true);
    vi.stubEnv('VITE_REGION', 'cn');
    expect(env.isGlobalWebsite()).toBe(false);
    expect(env.getOssRegion()).toBe('oss-cn-shanghai');
  });

  it('developer tooling is on in a non-production build', () => {
    vi.stubEnv('VITE_MODE', 'development');
    expect(env.isDevToolsEnabled()).toBe(true);
  });
});
