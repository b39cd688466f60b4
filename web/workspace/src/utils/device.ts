/** Whether the browser's user agent names a phone or tablet. */
export function isMobile(userAgent: string | undefined = typeof navigator === 'undefined' ? undefined : navigator.userAgent): boolean {
  if (!userAgent) return false;
  return /iphone|ipad|ipod|android|mobile/i.test(userAgent);
}
