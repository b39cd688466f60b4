// The avatar cache in local storage: one image data address per picture address, under a plain key
// (never a "tsr_" key). It is bounded: at most four entries, listed oldest first under
// "img_cache_index"; writing a fifth evicts the oldest.

export const AVATAR_CACHE_INDEX_KEY = 'img_cache_index';
export const AVATAR_CACHE_LIMIT = 4;
/** Cached copies are scaled down to this many pixels on their longer side. */
export const AVATAR_CACHE_MAX_SIDE = 256;

/** "img_" and the base-36 absolute value of the 32-bit string hash (h = h × 31 + code unit). */
export function generateUrlHash(text: string): string {
  let hash = 0;
  for (let i = 0; i < text.length; i += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return `img_${Math.abs(hash).toString(36)}`;
}

const isReserved = (key: string) => key.startsWith('tsr_') || key === AVATAR_CACHE_INDEX_KEY;

export function readAvatarCache(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function readIndex(): string[] {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(AVATAR_CACHE_INDEX_KEY) ?? '[]');
    return Array.isArray(parsed) ? parsed.filter((entry): entry is string => typeof entry === 'string') : [];
  } catch {
    return [];
  }
}

/** Stores a copy; throws when the key is reserved or the storage refuses the write. */
export function writeAvatarCache(key: string, dataUrl: string): void {
  if (isReserved(key)) throw new Error(`Refusing to cache an avatar under ${key}`);
  const storage = window.localStorage;
  const index = readIndex().filter((entry) => entry !== key && !isReserved(entry));
  while (index.length >= AVATAR_CACHE_LIMIT) {
    const oldest = index.shift()!;
    storage.removeItem(oldest);
  }
  storage.setItem(key, dataUrl);
  index.push(key);
  storage.setItem(AVATAR_CACHE_INDEX_KEY, JSON.stringify(index));
}

/** The size of the cached copy: the natural size, scaled down to 256 px on the longer side. */
export function cachedCopySize(width: number, height: number): { width: number; height: number } {
  const longer = Math.max(width, height);
  if (longer <= AVATAR_CACHE_MAX_SIDE || longer === 0) return { width, height };
  const scale = AVATAR_CACHE_MAX_SIDE / longer;
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}
