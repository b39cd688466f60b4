// A library's listing is whole: items that exist only on this machine (imported, never given a
// service id) are listed whatever the sort order, the search, the page size or the page. The
// service pages their own items; the local-only items that match the search join the first page,
// merged into it by the same sort key, and are counted in the total of every page.
import type { LocalItemRecord } from './localDbSlice';
import type { CollectionItem, CollectionItemsPage } from './localRecords';

export interface ListingQuery {
  page: number;
  pageSize: number;
  searchParams?: Record<string, unknown> | null;
  sortBy?: string;
  sortOrder?: string;
}

/** A record that only this machine knows: neither a service copy nor the shadow of one. */
export const isLocalOnlyRecord = (record: LocalItemRecord) => record.origin !== 'server' && !record.serverId;

const authorNames = (authors: unknown): string[] =>
  Array.isArray(authors)
    ? authors.map((author) => (typeof author === 'string' ? author : String((author as { name?: unknown })?.name ?? '')))
    : [];

/** Whether a row answers the search: the keyword found, ignoring case, in its title or an author's name. */
export function matchesSearch(row: CollectionItem, searchParams?: Record<string, unknown> | null): boolean {
  const keyword = typeof searchParams?.keyword === 'string' ? searchParams.keyword.trim().toLowerCase() : '';
  if (!keyword) return true;
  return [String(row.title ?? ''), ...authorNames(row.authors)].some((text) => text.toLowerCase().includes(keyword));
}

// Blanks around a value (a title imported as Zotero stores it, say) do not show and do not count.
const sortText = (row: CollectionItem, key: string): string => {
  const value = (row as Record<string, unknown>)[key];
  return value === null || value === undefined ? '' : String(value).trim();
};

/**
 * The order of two rows under a sort key; a missing value counts as the lowest, blanks around a
 * value are left out. 0 without a key.
 */
export function compareRows(a: CollectionItem, b: CollectionItem, sortBy?: string, sortOrder?: string): number {
  if (!sortBy || !sortOrder) return 0;
  const left = sortText(a, sortBy);
  const right = sortText(b, sortBy);
  const order = sortBy === 'title' ? left.localeCompare(right, undefined, { sensitivity: 'base' }) : left < right ? -1 : left > right ? 1 : 0;
  return sortOrder === 'desc' ? -order : order;
}

/**
 * Two lists each already in order, merged by the sort key. Equal keys keep the page's row first,
 * and neither list is reordered. Without a sort key the local rows come first.
 */
function mergeByKey(pageRows: CollectionItem[], localRows: CollectionItem[], sortBy?: string, sortOrder?: string) {
  if (!sortBy || !sortOrder) return [...localRows, ...pageRows];
  const merged: CollectionItem[] = [];
  let i = 0;
  let j = 0;
  while (i < pageRows.length || j < localRows.length) {
    if (j >= localRows.length || (i < pageRows.length && compareRows(pageRows[i], localRows[j], sortBy, sortOrder) <= 0)) {
      merged.push(pageRows[i++]);
    } else {
      merged.push(localRows[j++]);
    }
  }
  return merged;
}

/**
 * The page made whole. `localOnly` are the rows of every local-only item of the scope. `counted`
 * says whether the page's total already counts them (a page read from the local store does).
 */
export function completeListing(
  page: CollectionItemsPage,
  localOnly: CollectionItem[],
  query: ListingQuery,
  counted = false,
): CollectionItemsPage {
  const { sortBy, sortOrder, searchParams } = query;
  const matching = localOnly.filter((row) => matchesSearch(row, searchParams));
  const onPage = new Set(page.items.map((row) => String(row.id)));
  const missing = matching.filter((row) => !onPage.has(String(row.id)));
  const pageTotal = Number(page.total) || 0;
  const total = counted ? Math.max(pageTotal, page.items.length + missing.length) : pageTotal + matching.length;
  const pageSize = page.page_size || query.pageSize;
  const totals = { total, total_pages: Math.max(1, Math.ceil(total / Math.max(1, pageSize))) };
  if (query.page !== 1) return { ...page, ...totals };
  const sorted = [...missing].sort((a, b) => compareRows(a, b, sortBy, sortOrder));
  // A page read from the local store comes in the store's own order: under a sort key it is put in that order too.
  const pageRows = counted && sortBy && sortOrder ? [...page.items].sort((a, b) => compareRows(a, b, sortBy, sortOrder)) : page.items;
  return { ...page, ...totals, items: mergeByKey(pageRows, sorted, sortBy, sortOrder) };
}
