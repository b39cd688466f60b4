import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { createAppStore } from '../../app/store/createAppStore';
import { useServiceFixtures } from '../../test/service';
import { bootstrapLibraryScope, loadLibraryScope, type LoadLibraryScopeOptions } from './libraryScope';
import { installFakeLocalStore, mirrorsSettled } from '../../test/localStore';
import { followsKey, found, localOnlyRecord, serveScopes, sources } from '../../test/listingService';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

const SORTS: [string | undefined, 'asc' | 'desc' | undefined][] = [
  [undefined, undefined],
  ['title', 'asc'],
  ['title', 'desc'],
  ['publish_date', 'desc'],
  ['created_at', 'asc'],
];
const cases = [
  [0, 4],
  [0, 150],
  [3, 0],
  [3, 4],
  [150, 0],
  [150, 4],
  [150, 150],
].flatMap(([serviceCount, localCount]) =>
  SORTS.flatMap(([sortBy, sortOrder]) =>
    ['', 'attention'].flatMap((keyword) =>
      [100, 30].map((pageSize) => ({
        name:
          `${serviceCount} service and ${localCount} local-only items, ` +
          `${sortBy ? `by ${sortBy} ${sortOrder}` : 'newest update first'}, ` +
          `${keyword ? `searched for "${keyword}"` : 'no search'}, pages of ${pageSize}`,
        serviceCount,
        localCount,
        sortBy,
        sortOrder,
        keyword,
        pageSize,
      })),
    ),
  ),
);

describe('a library listing with both sources', () => {
  it.each(cases)('$name', async ({ serviceCount, localCount, sortBy, sortOrder, keyword, pageSize }) => {
    const remote = sources('srv', serviceCount, 0);
    const localOnly = sources('zotero:1', localCount, 1);
    serveScopes(service, () => ({ __root__: remote }));
    const local = installFakeLocalStore(localOnly.map((item) => localOnlyRecord(item)));
    const { store } = createAppStore();
    const bridgeCalls = async (step: () => Promise<unknown>) => {
      const before = local.calls.length;
      await step();
      return local.calls.slice(before);
    };

    // The route: the library's first page as it opens, and behind it the scope's mirror, which
    // writes the service's listing in parts of ten pages and reads the page on screen again.
    const base: LoadLibraryScopeOptions = { accountId: 'u1', page: 1, pageSize: 100, initialSyncCompleted: true };
    const opened = await bridgeCalls(async () => {
      await store.dispatch(bootstrapLibraryScope(base));
      await mirrorsSettled(store);
    });
    const servicePages = Math.max(1, Math.ceil(serviceCount / 100));
    const parts = 1 + Math.ceil((servicePages - 1) / 10);
    expect(opened.filter(([name]) => name === 'mirror_local_scope')).toHaveLength(parts);
    expect(opened.filter(([name]) => name !== 'mirror_local_scope').length).toBeLessThanOrEqual(3);
    for (const [name, args] of opened) {
      expect(name).not.toBe('get_local_items');
      if (name === 'list_local_items') expect(args).toMatchObject({ limit: 100 });
    }

    // Then the user's sort, search and page size, and every page in turn.
    const expected = [...remote, ...localOnly].filter((item) => found(item, keyword));
    const byId = new Map([...remote, ...localOnly].map((item) => [item.id, item]));
    const pageCount = Math.max(1, Math.ceil(expected.length / pageSize));
    const listed: string[] = [];
    for (let page = 1; page <= pageCount; page += 1) {
      const calls = await bridgeCalls(() =>
        store.dispatch(
          loadLibraryScope({ ...base, page, pageSize, sortBy, sortOrder, searchParams: keyword ? { keyword } : null }),
        ),
      );
      const { collection } = store.getState();
      expect(collection.collectionPagination.total).toBe(expected.length);
      listed.push(...(collection.dataSource?.items.map((row) => String(row.id)) ?? []));
      // A step reads its own page of the store and writes at most the service's page.
      expect(calls.length).toBeLessThanOrEqual(3);
      for (const [name, args] of calls) {
        expect(name).not.toBe('get_local_items');
        if (name === 'list_local_items') expect(args).toMatchObject({ limit: pageSize });
      }
    }

    // Each item is listed exactly once, and the pages follow the key across both sources.
    expect(listed).toHaveLength(expected.length);
    expect(new Set(listed)).toEqual(new Set(expected.map((item) => item.id)));
    expect(followsKey(listed, byId, sortBy, sortOrder)).toBe(true);
  });
});
