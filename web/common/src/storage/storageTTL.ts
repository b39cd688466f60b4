// Values kept as JSON {value, expiresAtMs?} with the expiry stored ten seconds early, so a value is
// dropped before it really lapses. None of these functions throws.
import { STORAGE_KEYS } from './storageKeys';

/** Stored expiries are this much earlier than asked for. */
export const EXPIRY_SAFETY_MARGIN_MS = 10_000;

export interface StoredRecord<T = unknown> {
  value: T;
  expiresAtMs?: number;
}

export interface SetOptions {
  expiresAtMs?: number;
  expiresInMs?: number;
}

interface StorageArea {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  clear(): void;
}

// Where no window exists (a server-side render), writes do nothing and reads answer nothing.
const EMPTY_AREA: StorageArea = {
  getItem: () => null,
  setItem: () => undefined,
  removeItem: () => undefined,
  clear: () => undefined,
};

function storageArea(): StorageArea {
  if (typeof window === 'undefined') return EMPTY_AREA;
  try {
    return window.localStorage ?? EMPTY_AREA;
  } catch {
    return EMPTY_AREA;
  }
}

export function createItem<T>(value: T, options?: SetOptions, now = Date.now()): StoredRecord<T> {
  const record: StoredRecord<T> = { value };
  if (options?.expiresAtMs) {
    record.expiresAtMs = Math.max(0, Math.floor(options.expiresAtMs)) - EXPIRY_SAFETY_MARGIN_MS;
  } else if (options?.expiresInMs) {
    record.expiresAtMs = now + Math.max(0, Math.floor(options.expiresInMs)) - EXPIRY_SAFETY_MARGIN_MS;
  }
  return record;
}

export function setItem<T>(key: string, value: T, options?: SetOptions): void {
  try {
    storageArea().setItem(key, JSON.stringify(createItem(value, options)));
  } catch {
    // Storage full or refused: the value is simply not kept.
  }
}

function readRecord(key: string): { present: boolean; record?: Partial<StoredRecord> } {
  let raw: string | null;
  try {
    raw = storageArea().getItem(key);
  } catch {
    return { present: false };
  }
  if (raw === null) return { present: false };
  try {
    const parsed: unknown = JSON.parse(raw);
    return { present: true, record: parsed && typeof parsed === 'object' ? (parsed as Partial<StoredRecord>) : {} };
  } catch {
    return { present: true };
  }
}

const expiryOf = (record?: Partial<StoredRecord>): number | null =>
  record && typeof record.expiresAtMs === 'number' && record.expiresAtMs !== 0 ? record.expiresAtMs : null;

export function getItem<T = unknown>(key: string, defaultValue?: T): T | null {
  const fallback = (defaultValue === undefined ? null : defaultValue) as T | null;
  const { record } = readRecord(key);
  if (!record) return fallback;
  const expiresAt = expiryOf(record);
  if (expiresAt !== null && expiresAt <= Date.now()) {
    removeItem(key);
    return fallback;
  }
  if (record.value === undefined || record.value === null) return fallback;
  return record.value as T;
}

export function getExpiresAt(key: string): number | null {
  return expiryOf(readRecord(key).record);
}

export function getTtl(key: string): number | null {
  const expiresAt = getExpiresAt(key);
  return expiresAt === null ? null : Math.max(0, expiresAt - Date.now());
}

export function removeItem(key: string): void {
  try {
    storageArea().removeItem(key);
  } catch {
    // nothing to undo
  }
}

function clearAll(): void {
  try {
    storageArea().clear();
  } catch {
    // nothing to undo
  }
}

export const StorageTTL = {
  set: setItem,
  get: getItem,
  getExpiresAt,
  getTtl,
  remove: removeItem,
  clear: clearAll,
};

interface StoredUserOrg {
  org_id?: unknown;
}

/** Whether the stored user belongs to an organisation. */
export function checkOrg(): boolean {
  return getOrgId() !== '';
}

export function getOrgId(): string {
  const user = getItem<StoredUserOrg>(STORAGE_KEYS.USER_DATA);
  const orgId = user && typeof user === 'object' ? user.org_id : undefined;
  return typeof orgId === 'string' ? orgId : orgId ? String(orgId) : '';
}
