import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { COOKIE_KEYS, clearTokenCookie, getCookie, setLangCookie, setTokenCookie, setUserRegisteredLoginCookie } from './cookies';
import { STORAGE_KEYS } from './storageKeys';
import { StorageTTL, checkOrg, getOrgId } from './storageTTL';

const NOW = 1_700_000_000_000;

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});
afterEach(() => vi.useRealTimers());

const stored = (key: string) => JSON.parse(window.localStorage.getItem(key) ?? 'null');

describe('StorageTTL expiry, stored ten seconds early', () => {
  it.each([
    ['expiresInMs 60000', { expiresInMs: 60_000 }, NOW + 50_000],
    ['expiresInMs 5000 (already lapsed)', { expiresInMs: 5_000 }, NOW - 5_000],
    ['expiresInMs fractional', { expiresInMs: 20_000.9 }, NOW + 10_000],
    ['expiresInMs negative counts as 0', { expiresInMs: -5 }, NOW - 10_000],
    ['expiresAtMs', { expiresAtMs: NOW + 30_000.7 }, NOW + 20_000],
    ['expiresAtMs wins over expiresInMs', { expiresAtMs: NOW + 30_000, expiresInMs: 99 }, NOW + 20_000],
    ['expiresInMs 0: no expiry', { expiresInMs: 0 }, undefined],
    ['expiresAtMs 0: no expiry', { expiresAtMs: 0 }, undefined],
    ['no options: no expiry', undefined, undefined],
  ])('%s', (_name, options, expiresAtMs) => {
    StorageTTL.set('k', 'v', options);
    const record = stored('k');
    expect(record.expiresAtMs).toBe(expiresAtMs);
    expect(Object.keys(record)[0]).toBe('value');
  });

  it('getTtl right after a 60 s set answers 50 s, and reads keep the value until then', () => {
    StorageTTL.set('k', 'v', { expiresInMs: 60_000 });
    expect(StorageTTL.getTtl('k')).toBe(50_000);
    vi.setSystemTime(NOW + 49_999);
    expect(StorageTTL.get('k')).toBe('v');
    vi.setSystemTime(NOW + 50_000);
    expect(StorageTTL.get('k', 'gone')).toBe('gone');
    expect(window.localStorage.getItem('k')).toBeNull();
  });

  it('an already lapsed value is removed by the next read', () => {
    StorageTTL.set('k', 'v', { expiresInMs: 5_000 });
    expect(StorageTTL.get('k', 'default')).toBe('default');
    expect(window.localStorage.getItem('k')).toBeNull();
  });

  it('getTtl: null without expiry, 0 once expired; getExpiresAt mirrors the stored record', () => {
    StorageTTL.set('plain', 1);
    StorageTTL.set('old', 1, { expiresInMs: 1 });
    expect(StorageTTL.getTtl('plain')).toBeNull();
    expect(StorageTTL.getExpiresAt('plain')).toBeNull();
    expect(StorageTTL.getTtl('old')).toBe(0);
    expect(StorageTTL.getExpiresAt('old')).toBe(NOW + 1 - 10_000);
    expect(StorageTTL.getTtl('missing')).toBeNull();
  });
});

describe('StorageTTL reads', () => {
  it.each([
    ['false', false],
    ['0', 0],
    ['empty text', ''],
    ['a list', ['a']],
  ])('a stored %s is answered unchanged', (_name, value) => {
    StorageTTL.set('k', value);
    expect(StorageTTL.get('k', 'default')).toEqual(value);
  });

  it.each([
    ['missing key', null],
    ['plain text en (not JSON)', 'en'],
    ['a record without value', '{"expiresAtMs":0}'],
    ['a null value', '{"value":null}'],
    ['a JSON number', '5'],
  ])('%s reads as the default', (_name, raw) => {
    if (raw !== null) window.localStorage.setItem('k', raw);
    expect(StorageTTL.get('k', 'default')).toBe('default');
    expect(StorageTTL.get('k')).toBeNull();
    if (raw !== null) expect(window.localStorage.getItem('k')).toBe(raw);
  });

  it('a refused write is ignored', () => {
    const spy = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => StorageTTL.set('k', 'v')).not.toThrow();
    spy.mockRestore();
    expect(StorageTTL.get('k', 'default')).toBe('default');
  });
});

describe('organisation of the stored user', () => {
  it.each([
    [{ org_id: 'org-1' }, true, 'org-1'],
    [{ org_id: '' }, false, ''],
    [{}, false, ''],
    [null, false, ''],
  ])('%j', (user, hasOrg, orgId) => {
    if (user) StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
    expect(checkOrg()).toBe(hasOrg);
    expect(getOrgId()).toBe(orgId);
  });
});

describe('cookies', () => {
  it('writes the registered-login flag, the token and the language', () => {
    setUserRegisteredLoginCookie(true);
    setTokenCookie('tok');
    setLangCookie('zh');
    expect(getCookie(COOKIE_KEYS.USER_REGISTERED_LOGIN)).toBe('true');
    expect(getCookie('token')).toBe('tok');
    expect(getCookie('tsr_lang')).toBe('zh');
    setUserRegisteredLoginCookie(false);
    clearTokenCookie();
    expect(getCookie(COOKIE_KEYS.USER_REGISTERED_LOGIN)).toBe('false');
    expect(getCookie('token')).toBeUndefined();
  });
});
