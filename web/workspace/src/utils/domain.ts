// Registrable domains of paper source addresses, and the same-site test of the referrer.
import { getDomain } from 'tldts';

const lookup = (host: string): string | null => getDomain(host, { detectIp: true }) || null;

function hostOf(text: string): string {
  return new URL(text).hostname;
}

export function getPrimaryDomain(urlOrHost: unknown): string | null {
  if (typeof urlOrHost !== 'string' || urlOrHost.trim() === '') return null;
  const text = urlOrHost.trim();
  try {
    const direct = lookup(text);
    if (direct) return direct;
    if (text.startsWith('/') && !text.startsWith('//')) return null;
    const address = /^[a-z][a-z0-9+.-]*:/i.test(text) ? text : text.startsWith('//') ? `http:${text}` : `http://${text}`;
    const host = hostOf(address);
    if (!host) return null;
    return lookup(host) ?? host;
  } catch (error) {
    if (!(error instanceof TypeError)) console.error('Invalid URL:', error);
    return null;
  }
}

export function isFromSameSite(referrer: string = typeof document === 'undefined' ? '' : document.referrer): boolean {
  if (!referrer) return false;
  try {
    const current = typeof window === 'undefined' ? '' : window.location.hostname.toLowerCase();
    const other = new URL(referrer).hostname.toLowerCase();
    if (!current || !other) return false;
    const local = (h: string) => h === 'localhost' || h === '127.0.0.1';
    if (local(current) || local(other)) return true;
    return current === other || current.endsWith(`.${other}`) || other.endsWith(`.${current}`);
  } catch {
    return false;
  }
}
