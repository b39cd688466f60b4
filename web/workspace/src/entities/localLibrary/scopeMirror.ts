// A scope's mirror: once per start, each scope (My Library or a collection) that the user opens
// has its whole service listing read and written to the local store, so that the store's copy of
// the scope is whole and current.
//
// The mirror reads the service's own order (no sort, no search) page after page, after the view's
// first page has shown and without holding the view, and writes what it read a part at a time
// (mirror_local_scope). The first part answers the mirror's stamp; the last part, written once
// every page has been read, takes out of the scope the service items that no part wrote (the
// service no longer lists them there), and marks deleted those of them that are then in no scope.
// Items that only this machine knows, and items with changes not yet sent, stay.
//
// A mirror is cut, and changes nothing beyond the parts it wrote (items the service listed), when
// the user opens another scope, a page or a write fails, the service turns the call away, or the
// service's total changes while it reads (an item it moved between two pages could be missed).
// A cut mirror runs again the next time the user opens the scope.
import type { Dispatch, ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import { collectionActions, getCollectionItems, getLibraryItems, type CollectionState } from './collectionSlice';
import { mirrorLocalScope, type LocalItemRecord } from './localDbSlice';
import {
  buildLocalItemRecord,
  buildLocalLibraryRecord,
  getScopeLibraryId,
  normalizeItemsResponse,
  type CollectionItemsPage,
} from './localRecords';

export type AppDispatch = ThunkDispatch<unknown, unknown, UnknownAction> & Dispatch;
export type GetState = () => unknown;

export const collectionOf = (getState: GetState) => (getState() as { collection: CollectionState }).collection;

/** Service pages read before they are written to the store as one part of a mirror. */
export const PAGES_PER_MIRROR_PART = 10;

export const isUnauthorized = (answer: unknown) =>
  !!answer && typeof answer === 'object' && (answer as { error?: unknown }).error === 'unauthorized';

/** One page of the scope's service listing for the request given (page, size, search, sort). */
export async function askScopeService(dispatch: AppDispatch, libraryId: string | null | undefined, request: Record<string, unknown>) {
  const action = libraryId
    ? await dispatch(getCollectionItems({ collection_id: libraryId, ...request }))
    : await dispatch(getLibraryItems(request));
  const fulfilled = getCollectionItems.fulfilled.match(action) || getLibraryItems.fulfilled.match(action);
  return { action, answer: action.payload as CollectionItemsPage | undefined, fulfilled };
}

/** An answer that holds a page of items. */
export const isItemsPage = (answer: CollectionItemsPage | undefined): answer is CollectionItemsPage =>
  !!answer && Array.isArray(answer.items) && !isUnauthorized(answer);

/**
 * The store's records of service pages of a scope: their top rows (an attachment row that has a
 * parent is not an item), each item once (the service may move one between two pages while they
 * are read).
 */
export function scopeRecords(pages: CollectionItemsPage[], accountId: string, scopeId: string): LocalItemRecord[] {
  const rows = pages.flatMap((page) =>
    normalizeItemsResponse(page).items.filter((row) => !(row.item_type === 'attachment' && row.parent_item_id)),
  );
  const byId = new Map(rows.map((row) => [String(row.id), row]));
  return [...byId.values()].map((row) => buildLocalItemRecord(row, accountId, scopeId));
}

export interface ScopeMirror {
  dispatch: AppDispatch;
  getState: GetState;
  accountId: string;
  libraryId?: string | null;
  /** The scope id as the table's active scope names it. */
  scopeKey: string;
  /** The scope's key in `localScopes`. */
  storeScope: string;
  collectionName: string;
  pageSize: number;
  /** Shows the view on screen again from the store, once the mirror is done. */
  refresh: () => Promise<void>;
}

/** What a mirror has left after its first part. */
export interface MirrorRest {
  since: number;
  total: number;
  totalPages: number;
}

/** Whether the scope has had no mirror in this start (or only one that was cut). */
export const mirrorDue = (getState: GetState, storeScope: string) => !collectionOf(getState).localScopes[storeScope]?.mirror;

function setMirror(mirror: ScopeMirror, state: 'running' | 'done' | null): void {
  mirror.dispatch(collectionActions.setLocalScope({ key: mirror.storeScope, mirror: state }));
}

/** Writes one part; answers the mirror's stamp, or null when the write failed. */
async function writePart(mirror: ScopeMirror, pages: CollectionItemsPage[], since: number | undefined, complete: boolean) {
  const scopeId = getScopeLibraryId(mirror.libraryId);
  const action = await mirror.dispatch(
    mirrorLocalScope({
      accountId: mirror.accountId,
      libraryId: scopeId,
      records: scopeRecords(pages, mirror.accountId, scopeId),
      libraries: [buildLocalLibraryRecord(mirror.accountId, scopeId, mirror.collectionName)],
      ...(since === undefined ? {} : { since }),
      complete,
    }),
  );
  return mirrorLocalScope.fulfilled.match(action) && typeof action.payload === 'number' ? action.payload : null;
}

const pageCount = (page: CollectionItemsPage) => Math.max(1, Math.floor(Number(page.total_pages)) || 1);

/**
 * Begins the scope's mirror with the first page of the service's own order that a load has just
 * read, written as the mirror's first part (its last, too, when the listing has one page). Answers
 * what is left to read, or null when nothing is (the mirror is done, or was cut).
 */
export async function beginMirror(mirror: ScopeMirror, first: CollectionItemsPage): Promise<MirrorRest | null> {
  setMirror(mirror, 'running');
  const totalPages = pageCount(first);
  const since = await writePart(mirror, [first], undefined, totalPages === 1);
  if (since === null) {
    setMirror(mirror, null);
    return null;
  }
  if (totalPages === 1) {
    setMirror(mirror, 'done');
    return null;
  }
  return { since, total: Number(first.total) || 0, totalPages };
}

/** Reads and writes the listing's pages after the first; the last part ends the mirror. */
export async function continueMirror(mirror: ScopeMirror, rest: MirrorRest): Promise<void> {
  const left = () => collectionOf(mirror.getState).activeScopeKey !== mirror.scopeKey;
  let pages: CollectionItemsPage[] = [];
  for (let page = 2; page <= rest.totalPages; page += 1) {
    if (left()) return setMirror(mirror, null);
    const { answer } = await askScopeService(mirror.dispatch, mirror.libraryId, { page, page_size: mirror.pageSize });
    if (!isItemsPage(answer) || Number(answer.total) !== rest.total) return setMirror(mirror, null);
    pages.push(answer);
    const last = page === rest.totalPages;
    if (pages.length < PAGES_PER_MIRROR_PART && !last) continue;
    if (left()) return setMirror(mirror, null);
    if ((await writePart(mirror, pages, rest.since, last)) === null) return setMirror(mirror, null);
    pages = [];
  }
  setMirror(mirror, 'done');
  await mirror.refresh();
}

/** A whole mirror from the service's first page, for a scope first shown in another view. */
export async function runMirror(mirror: ScopeMirror): Promise<void> {
  setMirror(mirror, 'running');
  const { answer } = await askScopeService(mirror.dispatch, mirror.libraryId, { page: 1, page_size: mirror.pageSize });
  if (!isItemsPage(answer) || collectionOf(mirror.getState).activeScopeKey !== mirror.scopeKey) {
    return setMirror(mirror, null);
  }
  const rest = await beginMirror(mirror, answer);
  if (rest) await continueMirror(mirror, rest);
  else if (collectionOf(mirror.getState).localScopes[mirror.storeScope]?.mirror === 'done') await mirror.refresh();
}
