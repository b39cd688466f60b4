import { translation as en } from './locales/en';
import { translation as zh } from './locales/zh';

export const resources = {
  zh: { translation: zh },
  en: { translation: en },
};

export type AppLanguage = 'en' | 'zh';
export const SUPPORTED_LANGUAGES: readonly AppLanguage[] = ['en', 'zh'];
