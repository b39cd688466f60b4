import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { createAppStore } from '../../app/store/createAppStore';
import { SERVICE_BASE, useServiceFixtures } from '../../test/service';
import { bootstrapLibraryScope, loadLibraryScope, type LoadLibraryScopeOptions } from './libraryScope';
import type { LocalItemRecord } from './localDbSlice';
import type { CollectionItem } from './localRecords';
import { installFakeLocalStore, localItem } from '../../test/localStore';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

// One item of either source, by the values the table sorts and searches on.
interface Source {
  id: string;
  title: string;
  authors: string[];
  date: string | null;
  createdAt: string;
  updatedAt: string;
}

const stamp = (day: number) => new Date(Date.UTC(2024, 0, 1) + day * 3_600_000).toISOString();

// Titles that differ in case and in blanks around them, some "attention" in the title or in an
// author's name; years repeat, so that equal keys meet across the two sources.
function sources(prefix: string, count: number, offset: number): Source[] {
  return Array.from({ length: count }, (_, i) => {
    const n = i * 2 + offset;
    const title = n % 7 === 0 ? `Attention study ${n}` : n % 5 === 0 ? `  ${prefix} paper ${n} ` : `${prefix} paper ${n}`;
    return {
      id: `${prefix}-${n}`,
      title: n % 3 === 0 ? title.toLowerCase() : title,
      authors: n % 11 === 0 ? ['Ann Attention'] : [`Author ${n}`],
      date: n % 13 === 0 ? null : `${1990 + (n % 30)}-0${1 + (n % 9)}-01`,
      createdAt: stamp(n * 3),
      updatedAt: stamp(n * 5),
    };
  });
}

const serviceRow = (item: Source): CollectionItem => ({
  id: item.id,
  title: item.title,
  authors: item.authors,
  publish_date: item.date,
  item_type: 'journal_article',
  created_at: item.createdAt,
  updated_at: item.updatedAt,
  parent_item_id: null,
});

const localOnlyRecord = (item: Source): LocalItemRecord =>
  localItem(item.id, {
    title: item.title,
    authorsJson: JSON.stringify(item.authors.map((name) => ({ name }))),
    year: item.date ? item.date.slice(0, 4) : null,
    createdAt: item.createdAt,
    updatedAt: item.updatedAt,
  });

const asciiLower = (text: string) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());
const found = (item: Source, keyword: string) =>
  !keyword || [item.title, ...item.authors].some((text) => asciiLower(text).includes(asciiLower(keyword)));

// The key a sort orders by, as a text that compares the same way (a missing value first).
const KEYS: Record<string, (item: Source) => string> = {
  title: (item) => `1${asciiLower(item.title.trim())}`,
  publish_date: (item) => (item.date ? `1${item.date.slice(0, 4)}` : '0'),
  created_at: (item) => item.createdAt,
  updated: (item) => item.updatedAt,
};

/** The service as the stand-in answers it: search, sort (the newest update first by default), one page. */
function serveLibrary(items: Source[]) {
  service.server.use(
    http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, ({ request }) => {
      const query = new URL(request.url).searchParams;
      const page = Number(query.get('page'));
      const pageSize = Number(query.get('page_size'));
      const sortBy = query.get('sort_by') ?? 'updated';
      const descending = query.get('sort_by') ? query.get('sort_order') === 'desc' : true;
      const key = sortBy === 'publish_date' ? (item: Source) => item.date ?? '' : KEYS[sortBy];
      const hits = items
        .filter((item) => found(item, query.get('keyword') ?? ''))
        .sort((a, b) => (descending ? -1 : 1) * (key(a) < key(b) ? -1 : key(a) > key(b) ? 1 : 0));
      return HttpResponse.json({
        success: true,
        data: {
          items: hits.slice((page - 1) * pageSize, page * pageSize).map(serviceRow),
          page,
          page_size: pageSize,
          total: hits.length,
          total_pages: Math.max(1, Math.ceil(hits.length / pageSize)),
        },
      });
    }),
  );
}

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
    serveLibrary(remote);
    const local = installFakeLocalStore(localOnly.map(localOnlyRecord));
    const { store } = createAppStore();
    const bridgeCalls = async (step: () => Promise<unknown>) => {
      const before = local.calls.length;
      await step();
      return local.calls.slice(before);
    };

    // The route: the library's first page as it opens.
    const base: LoadLibraryScopeOptions = { accountId: 'u1', page: 1, pageSize: 100, initialSyncCompleted: true };
    const opened = await bridgeCalls(() => store.dispatch(bootstrapLibraryScope(base)));
    expect(opened.length).toBeLessThanOrEqual(3);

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
    const key = KEYS[sortBy ?? 'updated'];
    const descending = sortBy ? sortOrder === 'desc' : true;
    const keys = listed.map((id) => key(byId.get(id) as Source));
    const ordered = [...keys].sort();
    expect(keys).toEqual(descending ? ordered.reverse() : ordered);
  });
});
