// Build settings and constants of the shell screens.
import { getEnvVar } from '../../config/env';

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
