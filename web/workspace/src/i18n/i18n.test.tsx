import { act, render, screen } from '@testing-library/react';
import { useTranslation } from 'react-i18next';
import { beforeEach, describe, expect, it, vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL, getCookie } from '@tessarka/common/storage';

async function loadWithStoredLanguage(stored: string | null) {
  vi.resetModules();
  if (stored === null) window.localStorage.removeItem(STORAGE_KEYS.LANG);
  else if (stored === 'en-as-plain-text') window.localStorage.setItem(STORAGE_KEYS.LANG, 'en');
  else StorageTTL.set(STORAGE_KEYS.LANG, stored);
  const module = await import('.');
  await module.languageReady;
  return module;
}

beforeEach(() => vi.resetModules());

describe('language at start', () => {
  it.each([
    ['empty storage', null, 'en', 'Confirm', 'en'],
    ['stored zh', 'zh', 'zh', '确认', 'zh'],
    ['stored fr: English texts, current language fr', 'fr', 'fr', 'Confirm', 'en'],
    ['a stored value that is not JSON', 'en-as-plain-text', 'en', 'Confirm', 'en'],
  ])('%s', async (_name, stored, language, confirm, cached) => {
    const { default: i18n, getCachedLanguage } = await loadWithStoredLanguage(stored);
    expect(i18n.language).toBe(language);
    expect(i18n.t('common.confirm')).toBe(confirm);
    expect(getCachedLanguage()).toBe(cached);
  });

  it.each([
    ['en', 'Version 1.2.3 is available'],
    ['zh', '发现新版本 1.2.3'],
  ])('placeholders in %s', async (lang, text) => {
    const { default: i18n } = await loadWithStoredLanguage(lang);
    expect(i18n.t('userMenu.updater.available', { version: '1.2.3' })).toBe(text);
  });

  it('a key missing in every language shows its path', async () => {
    const { default: i18n } = await loadWithStoredLanguage('en');
    expect(i18n.t('survey.generateModalTitle')).toBe('survey.generateModalTitle');
  });
});

describe('texts of other languages', () => {
  it('load when their language becomes current, before the change resolves', async () => {
    const { default: i18n } = await loadWithStoredLanguage('en');
    expect(i18n.hasResourceBundle('zh', 'translation')).toBe(false);
    await i18n.changeLanguage('zh');
    expect([i18n.language, i18n.t('common.confirm')]).toEqual(['zh', '确认']);
  });
});

describe('switching language', () => {
  function Label() {
    const { t } = useTranslation();
    return <span>{t('common.cancel')}</span>;
  }

  it('re-renders with the new texts and stores the choice; the header also writes the cookie', async () => {
    const { default: i18n, switchLanguage } = await loadWithStoredLanguage(null);
    render(<Label />);
    expect(screen.getByText('Cancel')).toBeTruthy();
    await act(() => switchLanguage('zh'));
    expect(screen.getByText('取消')).toBeTruthy();
    expect(StorageTTL.get(STORAGE_KEYS.LANG)).toBe('zh');
    expect(getCookie('tsr_lang')).toBeUndefined();
    await act(() => switchLanguage('en', { writeCookie: true }));
    expect(getCookie('tsr_lang')).toBe('en');
    await act(() => switchLanguage('zh', { store: false }));
    expect([i18n.language, StorageTTL.get(STORAGE_KEYS.LANG)]).toEqual(['zh', 'en']);
  });
});

describe('resources', () => {
  // Every text path, so a key added in one language only is caught (it would show its path).
  function paths(group: object, prefix = ''): string[] {
    return Object.entries(group).flatMap(([key, value]) =>
      value && typeof value === 'object' ? paths(value, `${prefix}${key}.`) : [`${prefix}${key}`],
    );
  }

  it('English and Chinese hold the same keys', async () => {
    const [{ translation: en }, { translation: zh }] = await Promise.all([
      import('./locales/en'),
      import('./locales/zh'),
    ]);
    const english = new Set(paths(en));
    const chinese = new Set(paths(zh));
    expect([...english].filter((key) => !chinese.has(key))).toEqual([]);
    expect([...chinese].filter((key) => !english.has(key))).toEqual([]);
  });
});
