'use client';
// The language frame's provider: the language of the address, mirrored into the document, the
// cookie and the stored choice whenever it changes.
import { usePathname } from 'next/navigation';
import { useEffect, useMemo, type ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';

import i18n, { i18nFor } from '../i18n';
import { languageFromPath, setLanguageCookieLax, writeStoredLanguage, type SiteLanguage } from '../lang/localeLanguage';

export function applyLanguage(lang: SiteLanguage): void {
  document.documentElement.lang = lang;
  setLanguageCookieLax(lang);
  try {
    writeStoredLanguage(lang);
  } catch (error) {
    console.error('Failed to update localStorage:', error);
  }
}

export function LanguageProvider({ initialLanguage, children }: { initialLanguage: SiteLanguage; children: ReactNode }) {
  const pathname = usePathname();
  const language = languageFromPath(pathname, initialLanguage);
  const instance = useMemo(() => i18nFor(language), [language]);

  useEffect(() => {
    applyLanguage(language);
    if (i18n.language !== language) void i18n.changeLanguage(language);
  }, [language]);

  return <I18nextProvider i18n={instance}>{children}</I18nextProvider>;
}
