// The tab strip's language: the workspace's stored setting, else the document's, else the
// browser's; only English and Chinese are told apart.

import { HOME_LABELS } from './locales.js';

export { HOME_LABELS };
export const LANG_STORAGE_KEY = 'tsr_lang';

export function normalizeLanguage(value) {
  if (typeof value !== 'string') return 'en';
  const lang = value.trim().toLowerCase();
  if (lang.startsWith('zh')) return 'zh';
  return 'en';
}

export function currentLanguage(win) {
  try {
    const raw = win.localStorage.getItem(LANG_STORAGE_KEY);
    if (raw !== null) {
      const stored = JSON.parse(raw);
      if (stored && typeof stored.value === 'string' && stored.value !== '') return normalizeLanguage(stored.value);
    }
  } catch {
    // not the settings format: counts as no stored language
  }
  try {
    const lang = win.document.documentElement.lang;
    if (lang) return normalizeLanguage(lang);
  } catch {
    // fall through to the browser's language
  }
  try {
    const nav = win.navigator;
    return normalizeLanguage(nav.language || (nav.languages && nav.languages[0]) || 'en');
  } catch {
    return 'en';
  }
}

export function homeLabel(win) {
  return HOME_LABELS[currentLanguage(win)] || 'Home';
}

// The document's language follows the setting, so the strip's own texts and fonts do too.
export function syncDocumentLanguage(win) {
  const lang = currentLanguage(win);
  win.document.documentElement.lang = lang === 'zh' ? 'zh-CN' : 'en';
  return lang;
}
