// The avatar cache in local storage: one image data address per picture address, under a plain key
// (never a "tsr_" key). It is bounded: at most four entries, listed oldest first under
// "img_cache_index"; writing a fifth evicts the oldest.

// The keys and the write belong to the store's persistence module (store/storedKeys.ts).
export { AVATAR_CACHE_INDEX_KEY, AVATAR_CACHE_LIMIT, writeAvatarCache } from '../../store/storedKeys';

/** Cached copies are scaled down to this many pixels on their longer side. */
export const AVATAR_CACHE_MAX_SIDE = 256;

/** "img_" and the base-36 absolute value of the 32-bit string hash (h = h × 31 + code unit). */
export function generateUrlHash(text: string): string {
  let hash = 0;
  for (let i = 0; i < text.length; i += 1) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return `img_${Math.abs(hash).toString(36)}`;
}

export function readAvatarCache(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}


/** The size of the cached copy: the natural size, scaled down to 256 px on the longer side. */
export function cachedCopySize(width: number, height: number): { width: number; height: number } {
  const longer = Math.max(width, height);
  if (longer <= AVATAR_CACHE_MAX_SIDE || longer === 0) return { width, height };
  const scale = AVATAR_CACHE_MAX_SIDE / longer;
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) };
}
