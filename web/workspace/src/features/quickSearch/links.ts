// Addresses from the service open only when they are http(s).
export function safeHref(link: unknown): string {
  if (typeof link !== 'string') return '#';
  try {
    const url = new URL(link);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : '#';
  } catch {
    return '#';
  }
}
