// Cookies that other pages of the same origin read (the public site pages follow these).
import Cookies from 'js-cookie';

export const COOKIE_KEYS = {
  USER_REGISTERED_LOGIN: 'tsrc_user_registered_login',
} as const;

export const TOKEN_COOKIE = 'token';
export const LANG_COOKIE = 'tsr_lang';

export function setUserRegisteredLoginCookie(registered: boolean): void {
  Cookies.set(COOKIE_KEYS.USER_REGISTERED_LOGIN, registered ? 'true' : 'false', { path: '/' });
}

export function removeUserRegisteredLoginCookie(): void {
  Cookies.remove(COOKIE_KEYS.USER_REGISTERED_LOGIN, { path: '/' });
}

export function getUserRegisteredLoginCookie(): boolean {
  return Cookies.get(COOKIE_KEYS.USER_REGISTERED_LOGIN) === 'true';
}

export function setTokenCookie(token: string): void {
  document.cookie = `${TOKEN_COOKIE}=${token}; path=/; samesite=strict;`;
}

export function clearTokenCookie(): void {
  document.cookie = `${TOKEN_COOKIE}=; path=/; max-age=0; samesite=strict;`;
}

export function setLangCookie(lang: string): void {
  document.cookie = `${LANG_COOKIE}=${lang}; path=/`;
}

export function getCookie(name: string): string | undefined {
  return Cookies.get(name);
}
