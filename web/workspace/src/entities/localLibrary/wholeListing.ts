// A library's listing is whole: which items it lists never depends on the sort order, the page
// size or the page, and the items that only this machine has (imported, never given a service id)
// are listed beside the service's, ordered by the same key.
//
// The rule of the union, applied by the library scope (libraryScope.ts):
//
// - A scope whose local store holds no local-only item is the service's alone: its pages are the
//   service's pages, in the service's order, counted by the service (the local-first first page
//   and its write-back stay as they are).
// - A scope whose local store holds local-only items is listed from the local store. Every page,
//   its order, its keyword and its total come from one query of the store (list_local_items),
//   which sorts, matches, pages and counts every item of the scope at once; a shadow stands for
//   its service copy, so no item is listed twice. Such a page shows at once, without waiting for
//   the service. For the listing to hold the service's items, every page without a search that
//   the service sends is written, and once per start the scope's whole service listing is
//   mirrored into the store behind the view (scopeMirror.ts), which also takes out of the scope
//   what the service no longer lists there, and then shows the view on screen again. A search is matched by the store
//   (title and author names) and its service answer is not shown: the store holds every item of
//   the scope, the service's included.
// - An item is in every scope that lists it (My Library and each collection): writing one scope's
//   page never takes an item out of another, so each scope's listing and total hold all of its
//   items, whichever scopes were opened before.
//
// So each item is on exactly one page, pages follow the key across both sources, and the total
// counts both; no page reads more than its own rows over the bridge.
import type { ListLocalItemsArgs, LocalListingPage } from './localDbSlice';
import {
  buildCollectionItemFromLocal,
  coalesceLocalItemsByServerId,
  normalizeItemsResponse,
  type CollectionItemsPage,
} from './localRecords';

export interface ListingQuery {
  page: number;
  pageSize: number;
  searchParams?: Record<string, unknown> | null;
  sortBy?: string;
  sortOrder?: string;
}

/** The library table's sortable columns, by the names the service and the local store both take. */
export const LISTING_SORT_KEYS = ['title', 'publish_date', 'created_at'] as const;

/** The largest offset the local store takes (an unsigned 32-bit number). */
const MAX_OFFSET = 0xffff_ffff;

/** The search's keyword as the listing matches it: trimmed, empty for none. */
export const listingKeyword = (searchParams?: Record<string, unknown> | null): string =>
  typeof searchParams?.keyword === 'string' ? searchParams.keyword.trim() : '';

/** The arguments of the local store's listing query for one page of a scope. */
export function localListingArgs(accountId: string, scopeId: string, query: ListingQuery): ListLocalItemsArgs {
  const pageSize = Math.max(1, Math.floor(query.pageSize) || 1);
  const page = Math.max(1, Math.floor(query.page) || 1);
  const args: ListLocalItemsArgs = {
    accountId,
    libraryId: scopeId,
    offset: Math.min(MAX_OFFSET, (page - 1) * pageSize),
    limit: Math.min(MAX_OFFSET, pageSize),
  };
  const key = (LISTING_SORT_KEYS as readonly string[]).includes(query.sortBy ?? '') ? query.sortBy : undefined;
  if (key && (query.sortOrder === 'asc' || query.sortOrder === 'desc')) {
    args.sortBy = key;
    args.sortOrder = query.sortOrder;
  }
  const keyword = listingKeyword(query.searchParams);
  if (keyword) args.keyword = keyword;
  return args;
}

/**
 * The table's page of a listing answer: each shadow folded into its service copy (which the answer
 * carries beside the page), each item with its files as child rows, and the store's total.
 */
export function pageFromListing(answer: LocalListingPage, query: ListingQuery): CollectionItemsPage {
  const items = Array.isArray(answer.items) ? answer.items : [];
  const copies = Array.isArray(answer.serverCopies) ? answer.serverCopies : [];
  const files = Array.isArray(answer.files) ? answer.files : [];
  // The copies come after the page's own items, so that folding keeps the page's order.
  const { items: records } = coalesceLocalItemsByServerId([...items, ...copies]);
  const total = Math.max(0, Number(answer.total) || 0);
  return normalizeItemsResponse({
    items: records.map((record) => buildCollectionItemFromLocal(record, files)),
    page: query.page,
    page_size: query.pageSize,
    total,
    total_pages: Math.max(1, Math.ceil(total / Math.max(1, query.pageSize))),
  });
}
