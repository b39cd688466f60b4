// A fake native local store behind the fake bridge, for the library tests: items and files by
// account, the page query and the listing query by library id, upserts and soft deletes, and a
// record of every call. The listing answers as the native query does (its own tests hold it to
// SQLite): a service copy whose live shadow is in the library is left out, missing values sort
// first, titles compare trimmed and without ASCII case, equal keys keep the rows' order, and the
// keyword is found without ASCII case in the title or an author's name.
import { configureStore } from '@reduxjs/toolkit';

import { installFakeBridge } from '@tessarka/common/desktop/testing';
import { rootReducer } from '../app/store/createAppStore';
import { connectPersistence, createPersistenceMiddleware, loadPersistedState } from '../app/store/persistence';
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

function listingOrder(sortBy: unknown, sortOrder: unknown) {
  const key = typeof sortBy === 'string' ? LISTING_KEYS[sortBy] : undefined;
  const direction = sortOrder === 'desc' ? -1 : 1;
  return (a: { row: LocalItemRecord; at: number }, b: { row: LocalItemRecord; at: number }) => {
    if (key) return direction * (compareValues(key(a.row), key(b.row)) || a.at - b.at);
    return (
      -compareValues(a.row.updatedAt, b.row.updatedAt) ||
      -compareValues(a.row.createdAt, b.row.createdAt) ||
      compareValues(a.row.title, b.row.title) ||
      a.at - b.at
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
}

export function installFakeLocalStore(items: LocalItemRecord[] = [], files: LocalFileRecord[] = []): FakeLocalStore {
  const store: FakeLocalStore = {
    items: [...items],
    files: [...files],
    libraries: [],
    calls: [],
    holdFromRead: Infinity,
    release: () => undefined,
    fail: {},
  };
  const waiting: (() => void)[] = [];
  let reads = 0;
  store.release = () => waiting.splice(0).forEach((go) => go());
  installFakeBridge(async (name, args = {}) => {
    store.calls.push([name, args]);
    if (store.fail[name]) throw store.fail[name];
    const accountId = args.accountId as string;
    switch (name) {
      case 'get_local_items': {
        reads += 1;
        if (reads >= store.holdFromRead) await new Promise<void>((go) => waiting.push(go));
        const rows = store.items.filter(
          (item) => item.accountId === accountId && item.libraryId === args.libraryId && !item.isDeleted,
        );
        const page = args.page as number;
        const size = args.pageSize as number;
        const pageRows = rows.slice((page - 1) * size, page * size);
        const ids = new Set(pageRows.map((row) => row.id));
        return { items: pageRows, files: store.files.filter((file) => ids.has(file.itemId)), total: rows.length };
      }
      case 'list_local_items': {
        reads += 1;
        if (reads >= store.holdFromRead) await new Promise<void>((go) => waiting.push(go));
        const live = store.items
          .map((row, at) => ({ row, at }))
          .filter(({ row }) => row.accountId === accountId && row.libraryId === args.libraryId && !row.isDeleted);
        const shadowed = new Set(live.filter(({ row }) => row.origin !== 'server' && row.serverId).map(({ row }) => row.serverId));
        const keyword = asciiLower(String(args.keyword ?? ''));
        const matches = (row: Row) =>
          !keyword || [row.title ?? '', ...authorNames(row.authorsJson)].some((text) => asciiLower(text).includes(keyword));
        const entries = live
          .filter(({ row }) => !(row.origin === 'server' && shadowed.has(row.id)) && matches(row as Row))
          .sort(listingOrder(args.sortBy, args.sortOrder));
        const offset = args.offset as number;
        const pageRows = entries.slice(offset, offset + (args.limit as number)).map(({ row }) => row);
        const ids = new Set(pageRows.map((row) => row.id));
        const copyIds = new Set(pageRows.filter((row) => row.origin !== 'server' && row.serverId).map((row) => row.serverId));
        return {
          items: pageRows,
          serverCopies: live.map(({ row }) => row).filter((row) => row.origin === 'server' && copyIds.has(row.id)),
          files: store.files.filter((file) => file.accountId === accountId && ids.has(file.itemId)),
          total: entries.length,
          hasLocalOnly: live.some(({ row }) => row.origin !== 'server' && !row.serverId),
        };
      }
      case 'upsert_local_libraries':
        for (const record of args.records as LocalLibraryRecord[]) {
          store.libraries = [...store.libraries.filter((row) => row.id !== record.id), record];
        }
        return null;
      case 'upsert_local_items':
        for (const record of (args.libraries ?? []) as LocalLibraryRecord[]) {
          store.libraries = [...store.libraries.filter((row) => row.id !== record.id), record];
        }
        for (const record of args.records as LocalItemRecord[]) {
          const at = store.items.findIndex((row) => row.id === record.id);
          if (at >= 0) store.items[at] = record;
          else store.items.push(record);
        }
        return null;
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
