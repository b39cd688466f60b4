// The English and Chinese texts, the stored language choice and the one i18next instance.
import i18n, { type BackendModule } from 'i18next';
import { initReactI18next } from 'react-i18next';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { storeLanguage } from '../store/storedKeys';
import { loadLanguageTexts, resources, type AppLanguage } from './resources';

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

// Loads a language's texts the first time i18next needs them: at start for the stored language and
// on every change of language (i18next's changeLanguage waits for them before it switches, so no
// screen shows the new language half-translated). A language without texts of its own shows the
// fallback's.
const languageTexts: BackendModule = {
  type: 'backend',
  init() {},
  read(language, _namespace, callback) {
    const load = loadLanguageTexts[language];
    if (!load) {
      callback(null, null);
      return;
    }
    load().then(
      (texts) => callback(null, texts),
      (error: unknown) => callback(error instanceof Error ? error : new Error(String(error)), null),
    );
  },
};

/** Settles once the current language's texts are in place; the first render waits for it. */
export const languageReady: Promise<unknown> = i18n
  .use(languageTexts)
  .use(initReactI18next)
  .init({
    resources,
    // The bundled English texts stay; other languages come from languageTexts.
    partialBundledLanguages: true,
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
  storeLanguage(lang, { store, writeCookie });
}

export default i18n;

type Texts = (typeof resources)['en']['translation'];

/**
 * A language's texts as one object, for code that picks words by language outside a render. Only
 * English and the current language are sure to be loaded; any other reads as English.
 */
export function textsOf(lang: string): Texts {
  return (i18n.getResourceBundle(lang, 'translation') as Texts | undefined) ?? resources.en.translation;
}
