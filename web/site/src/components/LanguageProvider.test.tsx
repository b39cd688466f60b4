import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useTranslation } from 'react-i18next';

import { getCookie } from '@tessarka/common/storage';

import { LanguageProvider } from './LanguageProvider';

const navigation = vi.hoisted(() => ({ pathname: '/' }));
vi.mock('next/navigation', () => ({ usePathname: () => navigation.pathname }));

function SearchLabel() {
  const { t } = useTranslation();
  return <span>{t('site.search')}</span>;
}

afterEach(() => vi.restoreAllMocks());

const stored = () => JSON.parse(window.localStorage.getItem('tsr_lang') ?? 'null');

describe('LanguageProvider', () => {
  it.each([
    ['/', 'en', 'en', 'Search'],
    ['/', 'zh', 'zh', '搜索'],
    ['/en/feeds-landing', 'zh', 'en', 'Search'],
    ['/zh', 'en', 'zh', '搜索'],
    ['/fr/x', 'zh', 'zh', '搜索'],
  ] as const)('on %s with initial %s speaks %s', (path, initial, lang, text) => {
    navigation.pathname = path;
    render(
      <LanguageProvider initialLanguage={initial}>
        <SearchLabel />
      </LanguageProvider>,
    );
    expect(screen.getByText(text)).toBeTruthy();
    expect(document.documentElement.lang).toBe(lang);
    expect(getCookie('tsr_lang')).toBe(lang);
    expect(stored()).toEqual({ value: lang });
  });

  it('a refused storage write is logged and changes nothing else', () => {
    navigation.pathname = '/zh/paper';
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(
      <LanguageProvider initialLanguage="en">
        <SearchLabel />
      </LanguageProvider>,
    );
    expect(screen.getByText('搜索')).toBeTruthy();
    expect(document.documentElement.lang).toBe('zh');
    expect(getCookie('tsr_lang')).toBe('zh');
    expect(logged).toHaveBeenCalledWith('Failed to update localStorage:', expect.any(DOMException));
    expect(window.localStorage.getItem('tsr_lang')).toBeNull();
  });
});
