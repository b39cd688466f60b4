// Build settings and constants of the shell screens.
import { getEnvVar } from '@tessarka/common/env';

export const isHttpUrl = (text: string): boolean => /^https?:\/\//i.test(text);

/** The outside feedback form, or "" when the build supplies none (or one that is not http(s)). */
export function getFeedbackUrl(): string {
  const url = getEnvVar('VITE_FEEDBACK_URL').trim();
  return isHttpUrl(url) ? url : '';
}

/** Where "/api/auth/organizations" is asked: the gateway of the build, else the page's own origin. */
export function getAuthGatewayBase(): string {
  return getEnvVar('VITE_AUTH_GATEWAY_URL').trim().replace(/\/+$/, '');
}

/** The account pages' contact page as the desktop serves it. */
export const DESKTOP_CONTACT_US_URL = '/base/index.html?__tessarka_route=%2Fcontact-us';

/** One of the maker's social channels on the contact page: its page, or a QR-code picture. */
export interface SocialChannel {
  name: string;
  url?: string;
  qr?: string;
}

const isOwnPath = (text: string): boolean => text.startsWith('/') && !text.startsWith('//');

/**
 * The maker's social channels, in order, from the build setting VITE_SOCIAL_CHANNELS (a JSON list
 * of {name, url, qr}). An entry needs a name and an http(s) page or a QR picture (http(s) or an own
 * path); anything else is left out, and an empty or unreadable setting gives no channels.
 */
export function getSocialChannels(): SocialChannel[] {
  const raw = getEnvVar('VITE_SOCIAL_CHANNELS').trim();
  if (!raw) return [];
  let list: unknown;
  try {
    list = JSON.parse(raw);
  } catch {
    return [];
  }
  if (!Array.isArray(list)) return [];
  const channels: SocialChannel[] = [];
  for (const entry of list) {
    if (!entry || typeof entry !== 'object') continue;
    const { name, url, qr } = entry as Record<string, unknown>;
    if (typeof name !== 'string' || name.trim() === '') continue;
    const page = typeof url === 'string' && isHttpUrl(url.trim()) ? url.trim() : undefined;
    const picture = typeof qr === 'string' && (isHttpUrl(qr.trim()) || isOwnPath(qr.trim())) ? qr.trim() : undefined;
    if (!page && !picture) continue;
    channels.push({ name: name.trim(), ...(page ? { url: page } : {}), ...(picture ? { qr: picture } : {}) });
  }
  return channels;
}
