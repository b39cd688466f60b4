// Which language a site address speaks, and how the site keeps the choice for the workspace.
import { LANG_COOKIE, STORAGE_KEYS, createItem, setLangCookie } from '@tessarka/common/storage';

export type SiteLanguage = 'en' | 'zh';

export const isSiteLanguage = (value: unknown): value is SiteLanguage => value === 'en' || value === 'zh';

/** The initial language on "/"; else the first path segment when it is "en" or "zh"; else the initial one. */
export function languageFromPath(pathname: string | null | undefined, initial: SiteLanguage): SiteLanguage {
  const path = pathname || '/';
  if (path === '/') return initial;
  const first = path.split('/')[1];
  return isSiteLanguage(first) ? first : initial;
}

/** The same page in the other language: "/" + language, the path after its language segment, the query. */
export function localeSwitchPath(pathname: string, search: string, lang: SiteLanguage): string {
  const query = search && search !== '?' ? (search.startsWith('?') ? search : `?${search}`) : '';
  if (pathname === '/' || pathname === '') return `/${lang}${query}`;
  const rest = pathname.replace(/^\/(en|zh)(?=\/|$)/, '');
  return `/${lang}${rest}${query}`;
}

/**
 * Keeps the language under `tsr_lang` in the stored form of the storage functions. Unlike
 * StorageTTL.set this lets a refused write throw, so the caller can report it.
 */
export function writeStoredLanguage(lang: string): void {
  window.localStorage.setItem(STORAGE_KEYS.LANG, JSON.stringify(createItem(lang)));
}

/** The cookie the language frame writes (also readable by the service's own pages). */
export function setLanguageCookieLax(lang: string): void {
  document.cookie = `${LANG_COOKIE}=${lang}; path=/; SameSite=Lax`;
}

/** What `LocaleSearchRedirect` and the header's switch keep: the stored choice and the cookie. */
export function rememberLanguage(lang: SiteLanguage): void {
  try {
    writeStoredLanguage(lang);
  } catch (error) {
    console.error('Failed to update localStorage:', error);
  }
  setLangCookie(lang);
}
