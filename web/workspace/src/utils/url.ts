/** Whether a text is an absolute http(s) address: the only kind of outside address the pages open. */
export function isHttpAddress(text: unknown): boolean {
  if (typeof text !== 'string') return false;
  try {
    const url = new URL(text);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

/**
 * The page's own origin as scheme "//" host. `location.origin` reads "null" on the desktop's own
 * scheme (tessarka-app://localhost), so the origin is put together from its parts.
 */
export function pageOrigin(): string {
  if (typeof window === 'undefined') return '';
  return `${window.location.protocol}//${window.location.host}`;
}

/** Scheme "//" host of an absolute address (custom schemes included), or null when it has no host. */
export function schemeAndHost(url: URL): string | null {
  return url.host === '' ? null : `${url.protocol}//${url.host}`;
}
