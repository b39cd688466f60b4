// A fake native local store behind the fake bridge, for the library tests: items and files by
// account, the scopes that list each item (an item is in every scope it was written under), the
// page query and the listing query by scope, upserts, a scope's mirror and soft deletes, and a
// record of every call. The listing answers as the native query does (its own tests hold it to
// SQLite): a service copy whose live shadow is in the scope is left out, missing values sort
// first, titles compare trimmed and without ASCII case, equal keys are ordered by item id, and the
// keyword is found without ASCII case in the title or an author's name. A mirror's last part takes
// out of the scope the synced service copies that no part of it wrote, and marks deleted those
// that are then in no scope.
import { configureStore } from '@reduxjs/toolkit';
import { vi } from 'vitest';

import { installFakeBridge } from '@tessarka/common/desktop/testing';
import { rootReducer } from '../app/store/createAppStore';
import { connectPersistence, createPersistenceMiddleware, loadPersistedState } from '../app/store/persistence';
import type { CollectionState } from '../entities/localLibrary/collectionSlice';
import type { LocalFileRecord, LocalItemRecord, LocalLibraryRecord } from '../entities/localLibrary/localDbSlice';

export function localItem(id: string, over: Partial<LocalItemRecord> = {}): LocalItemRecord {
  return {
    id,
    accountId: 'u1',
    libraryId: '__root__',
    serverId: null,
    zoteroLibraryKey: null,
    zoteroItemKey: null,
    title: `Title ${id}`,
    authorsJson: null,
    year: null,
    doi: null,
    abstractText: null,
    itemType: 'journalArticle',
    origin: 'zotero',
    syncStatus: 'local_only',
    localVersion: 1,
    isDeleted: false,
    createdAt: '2025-01-01T00:00:00Z',
    updatedAt: '2025-01-02T00:00:00Z',
    serverUpdatedAt: null,
    rawZoteroJson: null,
    rawServerJson: null,
    ...over,
  };
}

export function localFile(id: string, itemId: string, over: Partial<LocalFileRecord> = {}): LocalFileRecord {
  return {
    id,
    accountId: 'u1',
    itemId,
    fileRole: 'primary_pdf',
    storageType: 'managed_local',
    managedRelPath: `${'a'.repeat(64)}.pdf`,
    originalSourcePath: null,
    originalFileName: 'paper.pdf',
    mimeType: 'application/pdf',
    fileSize: 1234,
    sha256: 'a'.repeat(64),
    md5: null,
    availabilityStatus: 'available',
    copyStatus: 'copied',
    remoteUrl: null,
    ossKey: null,
    createdAt: null,
    updatedAt: null,
    ...over,
  };
}

type Row = LocalItemRecord & { [key: string]: unknown };

const asciiLower = (text: string) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());

/** The listing's order of two values: missing first, then as text (byte order of UTF-16 here). */
function compareValues(a: string | null | undefined, b: string | null | undefined): number {
  const left = a ?? null;
  const right = b ?? null;
  if (left === right) return 0;
  if (left === null) return -1;
  if (right === null) return 1;
  return left < right ? -1 : left > right ? 1 : 0;
}

const LISTING_KEYS: Record<string, (row: LocalItemRecord) => string | null> = {
  title: (row) => (row.title === null ? null : asciiLower(row.title.trim())),
  publish_date: (row) => row.year,
  created_at: (row) => row.createdAt,
};

const compareIds = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

function listingOrder(sortBy: unknown, sortOrder: unknown) {
  const key = typeof sortBy === 'string' ? LISTING_KEYS[sortBy] : undefined;
  const direction = sortOrder === 'desc' ? -1 : 1;
  return (a: LocalItemRecord, b: LocalItemRecord) => {
    if (key) return direction * (compareValues(key(a), key(b)) || compareIds(a.id, b.id));
    return (
      -compareValues(a.updatedAt, b.updatedAt) ||
      -compareValues(a.createdAt, b.createdAt) ||
      compareValues(a.title, b.title) ||
      compareIds(a.id, b.id)
    );
  };
}

function authorNames(authorsJson: string | null): string[] {
  try {
    const parsed = JSON.parse(authorsJson ?? 'null') as unknown;
    const list = Array.isArray(parsed) ? parsed : parsed === null ? [] : [parsed];
    return list.map((author) => (author && typeof author === 'object' ? String((author as { name?: unknown }).name ?? '') : String(author)));
  } catch {
    return [];
  }
}

export interface FakeLocalStore {
  items: LocalItemRecord[];
  files: LocalFileRecord[];
  libraries: LocalLibraryRecord[];
  calls: [string, Record<string, unknown> | undefined][];
  /** From this ordinal on (1 = the first), reads of pages (get_local_items, list_local_items) wait until `release`. */
  holdFromRead: number;
  release: () => void;
  fail: Partial<Record<string, string>>;
  /** The ids of the items that the scope lists (deleted ones included), in id order. */
  members: (scopeId: string) => string[];
}

export function installFakeLocalStore(items: LocalItemRecord[] = [], files: LocalFileRecord[] = []): FakeLocalStore {
  // Item id to its scopes, each with the stamp of its last write. An item that a test put in
  // `items` itself is in the scope it names.
  const scopes = new Map<string, Map<string, number>>();
  let stamp = 0;
  const scopesOf = (record: LocalItemRecord) => {
    let held = scopes.get(record.id);
    if (!held) scopes.set(record.id, (held = new Map([[record.libraryId, 0]])));
    return held;
  };
  const join = (record: LocalItemRecord) => void scopesOf(record).set(record.libraryId, stamp);
  const store: FakeLocalStore = {
    items: [...items],
    files: [...files],
    libraries: [],
    calls: [],
    holdFromRead: Infinity,
    release: () => undefined,
    fail: {},
    members: (scopeId) =>
      store.items
        .filter((row) => scopesOf(row).has(scopeId))
        .map((row) => row.id)
        .sort(compareIds),
  };
  const waiting: (() => void)[] = [];
  let reads = 0;
  store.release = () => waiting.splice(0).forEach((go) => go());
  const inScope = (row: LocalItemRecord, scopeId: unknown) => scopesOf(row).has(String(scopeId));
  const writeLibraries = (records: unknown) => {
    for (const record of (records ?? []) as LocalLibraryRecord[]) {
      store.libraries = [...store.libraries.filter((row) => row.id !== record.id), record];
    }
  };
  const writeItems = (records: unknown) => {
    for (const record of records as LocalItemRecord[]) {
      const at = store.items.findIndex((row) => row.id === record.id);
      if (at >= 0) store.items[at] = record;
      else store.items.push(record);
      join(record);
    }
  };
  installFakeBridge(async (name, args = {}) => {
    store.calls.push([name, args]);
    if (store.fail[name]) throw store.fail[name];
    const accountId = args.accountId as string;
    switch (name) {
      case 'get_local_items': {
        reads += 1;
        if (reads >= store.holdFromRead) await new Promise<void>((go) => waiting.push(go));
        const rows = store.items
          .filter((item) => item.accountId === accountId && inScope(item, args.libraryId) && !item.isDeleted)
          .sort(listingOrder(undefined, undefined));
        const page = args.page as number;
        const size = args.pageSize as number;
        const pageRows = rows.slice((page - 1) * size, page * size);
        const ids = new Set(pageRows.map((row) => row.id));
        return { items: pageRows, files: store.files.filter((file) => ids.has(file.itemId)), total: rows.length };
      }
      case 'list_local_items': {
        reads += 1;
        if (reads >= store.holdFromRead) await new Promise<void>((go) => waiting.push(go));
        const live = store.items.filter((row) => row.accountId === accountId && inScope(row, args.libraryId) && !row.isDeleted);
        const shadowed = new Set(live.filter((row) => row.origin !== 'server' && row.serverId).map((row) => row.serverId));
        const keyword = asciiLower(String(args.keyword ?? ''));
        const matches = (row: Row) =>
          !keyword || [row.title ?? '', ...authorNames(row.authorsJson)].some((text) => asciiLower(text).includes(keyword));
        const entries = live
          .filter((row) => !(row.origin === 'server' && shadowed.has(row.id)) && matches(row as Row))
          .sort(listingOrder(args.sortBy, args.sortOrder));
        const offset = args.offset as number;
        const pageRows = entries.slice(offset, offset + (args.limit as number));
        const ids = new Set(pageRows.map((row) => row.id));
        const copyIds = new Set(pageRows.filter((row) => row.origin !== 'server' && row.serverId).map((row) => row.serverId));
        return {
          items: pageRows,
          serverCopies: live.filter((row) => row.origin === 'server' && copyIds.has(row.id)),
          files: store.files.filter((file) => file.accountId === accountId && ids.has(file.itemId)),
          total: entries.length,
          hasLocalOnly: live.some((row) => row.origin !== 'server' && !row.serverId),
        };
      }
      case 'upsert_local_libraries':
        writeLibraries(args.records);
        return null;
      case 'upsert_local_items':
        writeLibraries(args.libraries);
        writeItems(args.records);
        return null;
      case 'mirror_local_scope': {
        const scopeId = String(args.libraryId);
        const records = args.records as LocalItemRecord[];
        if (records.some((record) => record.libraryId !== scopeId)) throw 'item library_id does not match mirrored libraryId';
        let since = args.since as number | undefined;
        if (since === undefined) since = ++stamp;
        else if (since < 1 || since > stamp) throw `unknown mirror stamp ${since}`;
        writeLibraries(args.libraries);
        writeItems(records);
        if (args.complete) {
          for (const item of store.items) {
            const held = scopesOf(item);
            const written = held.get(scopeId);
            if (written === undefined || written >= since) continue;
            if (item.origin !== 'server' || item.syncStatus !== 'synced') continue;
            held.delete(scopeId);
            if (held.size === 0 && !item.isDeleted) Object.assign(item, { isDeleted: true, updatedAt: new Date().toISOString() });
          }
        }
        return since;
      }
      case 'mark_local_items_deleted':
        for (const item of store.items) if ((args.itemOrFileIds as string[]).includes(item.id)) item.isDeleted = true;
        return null;
      case 'get_local_item_detail': {
        const wanted = args.itemOrFileId as string;
        const file = store.files.find((row) => row.id === wanted);
        const item = store.items.find((row) => row.accountId === accountId && row.id === (file ? file.itemId : wanted));
        if (!item) throw 'local item detail not found';
        const primary = store.files.find((row) => row.itemId === item.id) ?? null;
        return {
          item,
          primaryFile: primary,
          primaryFileAbsolutePath: primary ? `/data/accounts/${accountId}/files/${primary.managedRelPath}` : null,
        };
      }
      case 'get_local_bootstrap_status':
        return {
          accountId,
          initialSyncCompleted: store.items.some((item) => item.accountId === accountId),
          itemCount: store.items.filter((item) => item.accountId === accountId && !item.isDeleted).length,
        };
      default:
        return null;
    }
  });
  return store;
}

/** A store whose signed-in user is `user_id` (null: nobody signed in). */
export function createSignedInStore(userId: string | null = 'u1') {
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: {
      ...loadPersistedState(),
      user: { user: userId ? { user_id: userId, team_id: 't1' } : null, visitor: null, showProfile: false },
    } as never,
    middleware: (getDefaultMiddleware) => getDefaultMiddleware({ serializableCheck: false }).concat(createPersistenceMiddleware()),
  });
  connectPersistence(store.dispatch);
  return store;
}

/**
 * Waits until no scope's mirror is running: a load that begins one answers before the mirror has
 * read the service's other pages.
 */
export async function mirrorsSettled(store: { getState: () => unknown }): Promise<void> {
  await vi.waitFor(
    () => {
      const { localScopes } = (store.getState() as { collection: CollectionState }).collection;
      if (Object.values(localScopes).some((scope) => scope.mirror === 'running')) throw new Error('a mirror is running');
    },
    { timeout: 30_000 },
  );
}
