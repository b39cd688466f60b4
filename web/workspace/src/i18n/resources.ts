import type { ResourceLanguage } from 'i18next';

import { loadKitChinese } from './kitLocale';
import { translation as en } from './locales/en';

// English is the fallback of every other language, so its texts are part of the page's own code;
// the other languages' texts are modules of their own, loaded when they become current.
export const resources = {
  en: { translation: en },
};

export const loadLanguageTexts: Record<string, () => Promise<ResourceLanguage>> = {
  zh: () => Promise.all([import('./locales/zh'), loadKitChinese()]).then(([module]) => module.translation),
};

export type AppLanguage = 'en' | 'zh';
export const SUPPORTED_LANGUAGES: readonly AppLanguage[] = ['en', 'zh'];
