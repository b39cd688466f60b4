// The English and Chinese texts, the stored language choice and the one i18next instance.
import i18n from 'i18next';
import { initReactI18next } from 'react-i18next';

import { STORAGE_KEYS, StorageTTL, setLangCookie } from '@tessarka/common/storage';
import { resources, type AppLanguage } from './resources';

export { resources, SUPPORTED_LANGUAGES, type AppLanguage } from './resources';

/** The stored language as it stands (even a code other than "en" or "zh"), else "en". */
export function getBrowserLanguage(): string {
  try {
    const stored = StorageTTL.get<unknown>(STORAGE_KEYS.LANG);
    return stored === null || stored === undefined || stored === '' ? 'en' : String(stored);
  } catch {
    return 'en';
  }
}

/** The stored language when it is one of ours, else the fallback. */
export function getCachedLanguage(fallback = 'en'): string {
  const stored = StorageTTL.get<unknown>(STORAGE_KEYS.LANG);
  return stored === 'zh' || stored === 'en' ? stored : fallback;
}

i18n
  .use(initReactI18next)
  .init({
    resources,
    lng: getBrowserLanguage(),
    fallbackLng: 'en',
    interpolation: { escapeValue: false },
    react: { useSuspense: false },
    initAsync: false,
  })
  .catch((error: unknown) => console.error(error));

export interface SwitchLanguageOptions {
  /** Keep the choice in `tsr_lang` (the language pickers do; the review page does not). */
  store?: boolean;
  /** Also write the `tsr_lang` cookie for the public site pages (the header's switch). */
  writeCookie?: boolean;
}

export async function switchLanguage(lang: AppLanguage, options: SwitchLanguageOptions = {}): Promise<void> {
  const { store = true, writeCookie = false } = options;
  await i18n.changeLanguage(lang);
  if (store) StorageTTL.set(STORAGE_KEYS.LANG, lang);
  if (writeCookie) setLangCookie(lang);
}

export default i18n;
