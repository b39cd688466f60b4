// A full page load of another address (the session page starts from a fresh page state).
export const pageLoader = {
  load(address: string): void {
    window.location.assign(address);
  },
};

/** The session page of a new session with the given query keys. */
export function sessionPageAddress(uuid: string, query: Record<string, string>): string {
  const keys = Object.entries(query)
    .map(([key, value]) => `${key}=${encodeURIComponent(value)}`)
    .join('&');
  return `/app/search/${encodeURIComponent(uuid)}${keys ? `?${keys}` : ''}`;
}
