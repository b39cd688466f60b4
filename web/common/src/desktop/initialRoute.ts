// The shell hands the workspace its initial route in a query key; the page moves it into its own
// address before the router reads it.

export const INITIAL_ROUTE_QUERY_KEY = '__tessarka_route';

function decodeQueryPart(part: string): string {
  try {
    return decodeURIComponent(part.replace(/\+/g, ' '));
  } catch {
    return part;
  }
}

/** The query without the pairs of `key`, every other pair kept byte for byte. */
function dropQueryKey(search: string, key: string): string {
  const pairs = search
    .replace(/^\?/, '')
    .split('&')
    .filter((pair) => pair !== '' && decodeQueryPart(pair.split('=')[0]) !== key);
  return pairs.length ? `?${pairs.join('&')}` : '';
}

export function buildNormalizedRouteUrl(url: URL): URL | null {
  const route = url.searchParams.get(INITIAL_ROUTE_QUERY_KEY);
  if (!route) return null;
  const copy = new URL(url.href);
  copy.search = dropQueryKey(url.search, INITIAL_ROUTE_QUERY_KEY);
  // Resolved against the page's own address: the desktop's custom scheme has an opaque origin.
  const resolved = new URL(route, copy);
  if (!resolved.search && copy.search) resolved.search = copy.search;
  if (!resolved.hash && copy.hash) resolved.hash = copy.hash;
  return resolved;
}

export function normalizeInitialRouteFromQuery(): boolean {
  if (typeof window === 'undefined') return false;
  try {
    const current = new URL(window.location.href);
    const next = buildNormalizedRouteUrl(current);
    if (!next) return false;
    if (next.protocol !== current.protocol || next.host !== current.host) {
      throw new Error(`route leaves the page's origin: ${next.protocol}//${next.host}`);
    }
    window.history.replaceState(window.history.state, '', next.href);
    return true;
  } catch (error) {
    console.warn('Failed to normalize initial route from query', error);
    return false;
  }
}
