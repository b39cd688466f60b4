import { describe, expect, it } from 'vitest';

import type { CollectionItem, CollectionItemsPage } from './localRecords';
import { compareRows, completeListing, matchesSearch, type ListingQuery } from './wholeListing';

const row = (id: string, title: string, publish_date: string | null, created_at: string, authors: string[] = []): CollectionItem => ({
  id,
  title,
  publish_date,
  created_at,
  authors,
});

// Items the service keeps, and items only this machine has (imported, no service id).
const SERVICE = [
  row('srv-1', 'Attention Is All You Need', '2017-06-12', '2025-03-01T00:00:00Z', ['A. Vaswani']),
  row('srv-2', 'Deep Residual Learning', '2016-06-27', '2025-03-02T00:00:00Z', ['K. He']),
  row('srv-3', 'Mastering the game of Go', '2016-01-27', '2025-03-03T00:00:00Z', ['D. Silver']),
  row('srv-4', 'Zero-shot translation', null, '2025-03-04T00:00:00Z', ['M. Johnson']),
  row('srv-5', 'BERT', '2018-10-11', '2025-03-05T00:00:00Z', ['J. Devlin']),
];
const LOCAL_ONLY = [
  row('zotero:1:A', 'Über Spaced Repetition', '1885', '2025-01-01T00:00:00Z', ['H. Ebbinghaus']),
  row('zotero:1:B', 'Computing Machinery and Intelligence', '1950', '2025-01-02T00:00:00Z', ['Alan Turing']),
  row('zotero:1:C', '深度学习综述', null, '2025-01-03T00:00:00Z', ['Grace Hopper']),
  row('zotero:1:D', 'attention in humans', '1999', '2025-01-04T00:00:00Z', []),
];

/** The service as the stand-in answers it: search, then sort, then one page. */
function servicePage(query: ListingQuery): CollectionItemsPage {
  const found = SERVICE.filter((item) => matchesSearch(item, query.searchParams)).sort((a, b) =>
    compareRows(a, b, query.sortBy, query.sortOrder),
  );
  const start = (query.page - 1) * query.pageSize;
  return {
    items: found.slice(start, start + query.pageSize),
    page: query.page,
    page_size: query.pageSize,
    total: found.length,
    total_pages: Math.max(1, Math.ceil(found.length / query.pageSize)),
  };
}

const SORTS: [string | undefined, string | undefined][] = [
  [undefined, undefined],
  ['title', 'asc'],
  ['title', 'desc'],
  ['publish_date', 'asc'],
  ['publish_date', 'desc'],
  ['created_at', 'asc'],
  ['created_at', 'desc'],
];
const SEARCHES = [null, { keyword: 'attention' }, { keyword: 'TURING' }, { keyword: 'nothing like it' }];
const PAGE_SIZES = [2, 3, 100];

const cases = SORTS.flatMap(([sortBy, sortOrder]) =>
  SEARCHES.flatMap((searchParams) => PAGE_SIZES.map((pageSize) => ({ sortBy, sortOrder, searchParams, pageSize }))),
);

describe('a whole library listing', () => {
  it.each(cases)('lists every item once: sort $sortBy $sortOrder, search $searchParams, $pageSize a page', (over) => {
    const expected = [...SERVICE, ...LOCAL_ONLY].filter((item) => matchesSearch(item, over.searchParams)).map((item) => item.id);
    const first = servicePage({ ...over, page: 1 });
    const pages = Array.from({ length: first.total_pages ?? 1 }, (_v, index) =>
      completeListing(servicePage({ ...over, page: index + 1 }), LOCAL_ONLY, { ...over, page: index + 1 }),
    );
    const listed = pages.flatMap((page) => page.items.map((item) => String(item.id)));
    expect([...listed].sort()).toEqual([...expected].sort());
    // Every page tells the same total: the service's items and the local-only ones.
    for (const page of pages) expect(page.total).toBe(expected.length);
    // The service's own order is kept, and the first page follows the sort key throughout.
    const serviceOrder = listed.filter((id) => id.startsWith('srv-'));
    expect(serviceOrder).toEqual(
      SERVICE.filter((item) => matchesSearch(item, over.searchParams))
        .sort((a, b) => compareRows(a, b, over.sortBy, over.sortOrder))
        .map((item) => item.id),
    );
    if (over.sortBy) {
      const firstRows = pages[0].items;
      for (let i = 1; i < firstRows.length; i += 1) {
        expect(compareRows(firstRows[i - 1], firstRows[i], over.sortBy, over.sortOrder)).toBeLessThanOrEqual(0);
      }
    }
  });

  it('sorting by title interleaves the imported rows with the service rows', () => {
    const page = completeListing(servicePage({ page: 1, pageSize: 100, sortBy: 'title', sortOrder: 'asc' }), LOCAL_ONLY, {
      page: 1,
      pageSize: 100,
      sortBy: 'title',
      sortOrder: 'asc',
    });
    expect(page.items.map((item) => item.title)).toEqual([
      'attention in humans',
      'Attention Is All You Need',
      'BERT',
      'Computing Machinery and Intelligence',
      'Deep Residual Learning',
      'Mastering the game of Go',
      'Über Spaced Repetition',
      'Zero-shot translation',
      '深度学习综述',
    ]);
  });

  it('a title with blanks around it sorts by its words', () => {
    const spaced = row('zotero:1:E', '  Spaced Title  ', null, '2025-01-05T00:00:00Z');
    const page = completeListing(servicePage({ page: 1, pageSize: 100, sortBy: 'title', sortOrder: 'asc' }), [spaced], {
      page: 1,
      pageSize: 100,
      sortBy: 'title',
      sortOrder: 'asc',
    });
    expect(page.items.map((item) => item.id)).toEqual(['srv-1', 'srv-5', 'srv-2', 'srv-3', 'zotero:1:E', 'srv-4']);
  });

  it('a page read from the local store keeps its count and gains only the local-only rows it lacks', () => {
    const localPage: CollectionItemsPage = { items: [LOCAL_ONLY[0], SERVICE[0]], page: 1, page_size: 100, total: 5, total_pages: 1 };
    const whole = completeListing(localPage, LOCAL_ONLY, { page: 1, pageSize: 100 }, true);
    expect(whole.items.map((item) => item.id)).toEqual(['zotero:1:B', 'zotero:1:C', 'zotero:1:D', 'zotero:1:A', 'srv-1']);
    expect(whole.total).toBe(5);
  });

  it('a local page under a sort key is shown in that order', () => {
    const localPage: CollectionItemsPage = { items: [SERVICE[1], LOCAL_ONLY[1], SERVICE[0]], page: 1, page_size: 100, total: 3, total_pages: 1 };
    const whole = completeListing(localPage, [LOCAL_ONLY[1]], { page: 1, pageSize: 100, sortBy: 'created_at', sortOrder: 'desc' }, true);
    expect(whole.items.map((item) => item.id)).toEqual(['srv-2', 'srv-1', 'zotero:1:B']);
  });
});
