// Reading the claims of a sign-in token. The signature is never checked here: the service does that.

export function base64UrlToBase64(text: string): string {
  const base64 = text.replace(/-/g, '+').replace(/_/g, '/');
  return base64 + '='.repeat((4 - (base64.length % 4)) % 4);
}

export function decodeBase64Utf8(base64: string): string {
  const binary = atob(base64);
  const bytes = Uint8Array.from(binary, (ch) => ch.charCodeAt(0));
  return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
}

export function parseJwtSection(section: string): Record<string, unknown> | null {
  try {
    const parsed: unknown = JSON.parse(decodeBase64Utf8(base64UrlToBase64(section)));
    return parsed && typeof parsed === 'object' ? (parsed as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

export interface DecodedJwt {
  header: Record<string, unknown> | null;
  payload: Record<string, unknown> | null;
}

export function decodeJwt(token: unknown): DecodedJwt {
  if (typeof token !== 'string' || token === '') return { header: null, payload: null };
  const sections = token.split('.');
  if (sections.length < 2) return { header: null, payload: null };
  return { header: parseJwtSection(sections[0]), payload: parseJwtSection(sections[1]) };
}

export const getJwtPayload = (token: unknown) => decodeJwt(token).payload;

export function getJwtExpirationMs(token: unknown): number | null {
  const payload = getJwtPayload(token);
  return payload && typeof payload.exp === 'number' ? payload.exp * 1000 : null;
}

export function isJwtExpired(token: unknown, skewSeconds = 0, now = Date.now()): boolean {
  const expiresAt = getJwtExpirationMs(token);
  if (expiresAt === null) return false;
  return now >= expiresAt - Math.max(0, skewSeconds) * 1000;
}
