// Library listings for the page tests: items of either source by the values the table sorts and
// searches on, and a service that lists them per scope (My Library and each collection) as the
// stand-in answers them: searched, sorted (the newest update first by default) and a page at a time.
import { http, HttpResponse } from 'msw';

import type { LocalItemRecord } from '../entities/localLibrary/localDbSlice';
import type { CollectionItem } from '../entities/localLibrary/localRecords';
import { localItem } from './localStore';
import { SERVICE_BASE, type useServiceFixtures } from './service';

export interface Source {
  id: string;
  title: string;
  authors: string[];
  date: string | null;
  createdAt: string;
  updatedAt: string;
}

const stamp = (hours: number) => new Date(Date.UTC(2024, 0, 1) + hours * 3_600_000).toISOString();

/**
 * `count` items named `${prefix}-${n}` for n = offset, offset + 2, …: titles that differ in case and
 * in blanks around them, some "attention" in the title or in an author's name; years repeat, so that
 * equal keys meet across the two sources.
 */
export function sources(prefix: string, count: number, offset: number): Source[] {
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

export const serviceRow = (item: Source): CollectionItem => ({
  id: item.id,
  title: item.title,
  authors: item.authors,
  publish_date: item.date,
  item_type: 'journal_article',
  created_at: item.createdAt,
  updated_at: item.updatedAt,
  parent_item_id: null,
});

/** The local store's record of an item that only this machine knows, in the scope given. */
export const localOnlyRecord = (item: Source, libraryId = '__root__'): LocalItemRecord =>
  localItem(item.id, {
    libraryId,
    title: item.title,
    authorsJson: JSON.stringify(item.authors.map((name) => ({ name }))),
    year: item.date ? item.date.slice(0, 4) : null,
    createdAt: item.createdAt,
    updatedAt: item.updatedAt,
  });

const asciiLower = (text: string) => text.replace(/[A-Z]/g, (c) => c.toLowerCase());

/** Whether the listing finds the item by the keyword (in its title or an author's name). */
export const found = (item: Source, keyword: string) =>
  !keyword || [item.title, ...item.authors].some((text) => asciiLower(text).includes(asciiLower(keyword)));

/** The key a sort orders by, as a text that compares the same way (a missing value first). */
export const KEYS: Record<string, (item: Source) => string> = {
  title: (item) => `1${asciiLower(item.title.trim())}`,
  publish_date: (item) => (item.date ? `1${item.date.slice(0, 4)}` : '0'),
  created_at: (item) => item.createdAt,
  updated: (item) => item.updatedAt,
};

/** Whether `listed` (ids) follows the sort's key, given the items by id. */
export function followsKey(listed: string[], byId: Map<string, Source>, sortBy?: string, sortOrder?: string): boolean {
  const key = KEYS[sortBy ?? 'updated'];
  const descending = sortBy ? sortOrder === 'desc' : true;
  const keys = listed.map((id) => key(byId.get(id) as Source));
  const ordered = [...keys].sort();
  return JSON.stringify(keys) === JSON.stringify(descending ? ordered.reverse() : ordered);
}

/** Before a scope's page is answered: a response to answer instead (or a promise of one). */
export type BeforeAnswer = (scopeId: string, query: URLSearchParams) => Response | void | Promise<Response | void>;

/**
 * Serves each scope's listing: `scopes()` answers the items each scope lists now, by scope id
 * (`__root__` for My Library), so that a test may change them between two starts; `before` may
 * hold a page back or answer it otherwise.
 */
export function serveScopes(
  service: ReturnType<typeof useServiceFixtures>,
  scopes: () => Record<string, Source[]>,
  before?: BeforeAnswer,
) {
  const answer = async (scopeId: string, request: Request) => {
    const query = new URL(request.url).searchParams;
    const instead = await before?.(scopeId, query);
    if (instead) return instead;
    const page = Number(query.get('page'));
    const pageSize = Number(query.get('page_size'));
    const sortBy = query.get('sort_by') ?? 'updated';
    const descending = query.get('sort_by') ? query.get('sort_order') === 'desc' : true;
    const key = sortBy === 'publish_date' ? (item: Source) => item.date ?? '' : KEYS[sortBy];
    const hits = (scopes()[scopeId] ?? [])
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
  };
  service.server.use(
    http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, ({ request }) => answer('__root__', request)),
    http.get(`${SERVICE_BASE}/api/v1/kb/collections/:id/items`, ({ request, params }) => answer(String(params.id), request)),
  );
}
