// Loading a library view (the whole library or one collection): from the account's local store
// first when it holds the initial import, then from the service, whose first page is written back.
import type { Dispatch, ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import { isUnauthorizedFailure } from '../user';
import { getLocalItems, upsertLocalItems, upsertLocalLibraries, type LocalItemsPage } from './localDbSlice';
import { collectionActions, getCollectionItems, getLibraryItems, type CollectionState } from './collectionSlice';
import {
  buildCollectionItemFromLocal,
  buildLocalItemRecord,
  buildLocalLibraryRecord,
  coalesceLocalItemsByServerId,
  getScopeLibraryId,
  mergeChildrenFromExistingPayload,
  normalizeItemsResponse,
  type CollectionItemsPage,
} from './localRecords';
import { completeListing, isLocalOnlyRecord, type ListingQuery } from './wholeListing';

type AppDispatch = ThunkDispatch<unknown, unknown, UnknownAction> & Dispatch;
type GetState = () => unknown;

const collectionOf = (getState: GetState) => (getState() as { collection: CollectionState }).collection;

export interface LoadLibraryScopeOptions {
  accountId: string | null;
  libraryId?: string | null;
  overrideScopeLibraryId?: string | null;
  page: number;
  pageSize: number;
  searchParams?: Record<string, unknown> | null;
  sortBy?: string;
  sortOrder?: string;
  localFirst?: boolean;
  localOnly?: boolean;
  silent?: boolean;
  initialSyncCompleted?: boolean;
  onUnauthorized?: () => void;
}

export async function loadLocalLibraryScope({
  dispatch,
  accountId,
  libraryId,
  page,
  pageSize,
}: {
  dispatch: AppDispatch;
  accountId: string | null;
  libraryId?: string | null;
  page: number;
  pageSize: number;
}): Promise<CollectionItemsPage | null> {
  const action = await dispatch(
    getLocalItems({ accountId: accountId ?? '', libraryId: getScopeLibraryId(libraryId), page, pageSize }),
  );
  const answer = action.payload as LocalItemsPage | null | undefined;
  if (!getLocalItems.fulfilled.match(action) || !answer || !Array.isArray(answer.items) || answer.items.length === 0) {
    return null;
  }
  const { items, dedupedCount } = coalesceLocalItemsByServerId(answer.items);
  const files = Array.isArray(answer.files) ? answer.files : [];
  const total = Math.max(0, (Number(answer.total) || 0) - dedupedCount);
  return normalizeItemsResponse({
    items: items.map((record) => buildCollectionItemFromLocal(record, files)),
    page,
    page_size: pageSize,
    total,
    total_pages: Math.max(1, Math.ceil(total / pageSize)),
  });
}

/** How many local records one read of the local-only items asks for. */
const LOCAL_ONLY_READ_SIZE = 1000;

/**
 * The rows of every item of the scope that only this machine knows (no service id), in the local
 * store's order; empty outside the desktop or when the read fails.
 */
export async function loadLocalOnlyRows({
  dispatch,
  accountId,
  libraryId,
}: {
  dispatch: AppDispatch;
  accountId: string | null;
  libraryId?: string | null;
}): Promise<CollectionItemsPage['items']> {
  const rows: CollectionItemsPage['items'] = [];
  for (let page = 1; ; page += 1) {
    const action = await dispatch(
      getLocalItems({ accountId: accountId ?? '', libraryId: getScopeLibraryId(libraryId), page, pageSize: LOCAL_ONLY_READ_SIZE }),
    );
    const answer = action.payload as LocalItemsPage | null | undefined;
    if (!getLocalItems.fulfilled.match(action) || !answer || !Array.isArray(answer.items) || answer.items.length === 0) break;
    const files = Array.isArray(answer.files) ? answer.files : [];
    rows.push(...answer.items.filter(isLocalOnlyRecord).map((record) => buildCollectionItemFromLocal(record, files)));
    if (page * LOCAL_ONLY_READ_SIZE >= (Number(answer.total) || 0)) break;
  }
  return rows.length ? normalizeItemsResponse({ items: rows, page: 1, page_size: rows.length, total: rows.length, total_pages: 1 }).items : rows;
}

export async function persistLibraryScopeToLocal({
  dispatch,
  accountId,
  libraryId,
  collectionName,
  payload,
}: {
  dispatch: AppDispatch;
  accountId: string | null;
  libraryId?: string | null;
  collectionName: string;
  payload: CollectionItemsPage;
}): Promise<void> {
  const scopeId = getScopeLibraryId(libraryId);
  const account = accountId ?? '';
  const rows = normalizeItemsResponse(payload).items.filter(
    (row) => !(row.item_type === 'attachment' && row.parent_item_id),
  );
  // The library row first: item rows refer to it.
  await dispatch(upsertLocalLibraries({ accountId: account, records: [buildLocalLibraryRecord(account, scopeId, collectionName)] }));
  await dispatch(upsertLocalItems({ accountId: account, records: rows.map((row) => buildLocalItemRecord(row, account, scopeId)) }));
}

function showPage(dispatch: AppDispatch, page: CollectionItemsPage, pagination: CollectionItemsPage = page) {
  dispatch(collectionActions.setDataSource(page));
  dispatch(
    collectionActions.setCollectionPagination({
      page: pagination.page,
      page_size: pagination.page_size,
      total: pagination.total,
      total_pages: pagination.total_pages,
    }),
  );
  dispatch(collectionActions.setTableLoading(false));
}

const isUnauthorized = (answer: unknown) =>
  !!answer && typeof answer === 'object' && (answer as { error?: unknown }).error === 'unauthorized';


export const loadLibraryScope =
  (options: LoadLibraryScopeOptions) =>
  async (dispatch: AppDispatch, getState: GetState): Promise<CollectionItemsPage | undefined> => {
    const {
      accountId,
      libraryId,
      overrideScopeLibraryId,
      page,
      pageSize,
      searchParams = null,
      sortBy,
      sortOrder,
      localFirst = false,
      localOnly = false,
      silent = false,
      initialSyncCompleted = false,
      onUnauthorized,
    } = options;
    const scopeKey = getScopeLibraryId(
      overrideScopeLibraryId !== undefined && overrideScopeLibraryId !== null ? overrideScopeLibraryId : libraryId,
    );
    const requestKey = [scopeKey, page, pageSize, Date.now(), Math.random()].join(':');
    const previous = collectionOf(getState).dataSource;
    const isActive = () => {
      const { activeScopeKey, activeRequestKey } = collectionOf(getState);
      return activeScopeKey === scopeKey && activeRequestKey === requestKey;
    };
    const logStale = () => {
      const { activeScopeKey, activeRequestKey } = collectionOf(getState);
      console.info('[library-scope] ignored-stale-scope', { scopeKey, requestKey, activeScopeKey, activeRequestKey });
    };

    const listing: ListingQuery = { page, pageSize, searchParams, sortBy, sortOrder };
    // The listing stays whole: local-only items join what is shown. A page read from the local
    // store already counts them; it needs the rest only when it does not hold them all.
    const holdsAll = (shown: CollectionItemsPage) => (Number(shown.total) || 0) <= shown.items.length;
    const makeWhole = async (shown: CollectionItemsPage, fromLocal: boolean): Promise<CollectionItemsPage> => {
      if (!initialSyncCompleted || !accountId) return shown;
      const complete = fromLocal && holdsAll(shown);
      const localOnly = complete ? [] : await loadLocalOnlyRows({ dispatch, accountId, libraryId });
      return completeListing(shown, localOnly, listing, fromLocal);
    };

    console.info('[library-scope] start', {
      scopeKey,
      requestKey,
      accountId,
      libraryId,
      overrideScopeLibraryId,
      page,
      pageSize,
      searchParams,
      sortBy,
      sortOrder,
      localFirst,
      localOnly,
      silent,
      initialSyncCompleted,
    });

    if (!silent) {
      dispatch(collectionActions.setActiveScopeContext({ scopeKey, requestKey }));
      dispatch(collectionActions.setTableLoading(true));
      dispatch(collectionActions.setTableFailed(false));
      dispatch(collectionActions.setDataSource(null));
    }

    const isLocalFirst = !silent && localFirst && initialSyncCompleted && !searchParams && page === 1 && pageSize === 100;

    if (isLocalFirst) {
      const read = await loadLocalLibraryScope({ dispatch, accountId, libraryId, page, pageSize });
      let local = read;
      let shown = false;
      if (read && isActive()) {
        // The page as the local store holds it paints at once, in the listing's order; the
        // local-only rows it lacks need a read of every such item (long in a big library) and
        // follow when they are read.
        const first = accountId ? completeListing(read, [], listing, true) : read;
        showPage(dispatch, first);
        shown = true;
        local = holdsAll(read) ? first : await makeWhole(read, true);
        if (local !== first && isActive()) showPage(dispatch, local);
      }
      if (localOnly) {
        if (!shown && isActive()) dispatch(collectionActions.setTableLoading(false));
        console.info('[library-scope] local-only-complete', {
          scopeKey,
          requestKey,
          localItemCount: local ? local.items.length : 0,
          localTotal: local ? local.total : 0,
        });
        return local ?? undefined;
      }
    }

    const query: Record<string, unknown> = { ...(searchParams ?? {}), page, page_size: pageSize };
    if (sortBy && sortOrder) {
      query.sort_by = sortBy;
      query.sort_order = sortOrder;
    }
    const action = libraryId
      ? await dispatch(getCollectionItems({ collection_id: libraryId, ...query }))
      : await dispatch(getLibraryItems(query));
    const answer = action.payload as CollectionItemsPage | undefined;
    const fulfilled = getCollectionItems.fulfilled.match(action) || getLibraryItems.fulfilled.match(action);

    if (!silent && !isActive()) {
      logStale();
      return undefined;
    }

    // A 401 is the same refusal as the "unauthorized" answer: the screen decides what follows.
    if ((fulfilled && isUnauthorized(answer)) || (!fulfilled && isUnauthorizedFailure(action.payload))) {
      onUnauthorized?.();
      if (!silent) dispatch(collectionActions.setTableLoading(false));
      return undefined;
    }

    if (fulfilled && answer && Array.isArray(answer.items)) {
      const next = mergeChildrenFromExistingPayload(normalizeItemsResponse(answer), previous);
      if (!searchParams && page === 1) {
        const named = collectionOf(getState).collections.find((collection) => collection.id === libraryId);
        const collectionName = named ? named.name : libraryId ? `Collection ${libraryId}` : 'My Library';
        await persistLibraryScopeToLocal({ dispatch, accountId, libraryId, collectionName, payload: answer });
      }
      if (silent) return next;
      // A newer load may have started while the page was written: its table is not ours to fill.
      if (!isActive()) {
        logStale();
        return undefined;
      }
      if (isLocalFirst) {
        const read = await loadLocalLibraryScope({ dispatch, accountId, libraryId, page, pageSize });
        const local = read ? await makeWhole(read, true) : read;
        if (!isActive()) {
          logStale();
          return undefined;
        }
        if (local) {
          showPage(dispatch, local);
          return local;
        }
      }
      const whole = await makeWhole(next, false);
      if (!isActive()) {
        logStale();
        return undefined;
      }
      showPage(dispatch, whole);
      return whole;
    }

    if (!silent) {
      dispatch(collectionActions.setTableLoading(false));
      // A failed call with nothing on screen is a failure, not an empty library; a local page
      // already shown stays as it is.
      if (!fulfilled && !collectionOf(getState).dataSource) dispatch(collectionActions.setTableFailed(true));
    }
    console.info('[library-scope] empty-result', { scopeKey, requestKey });
    return undefined;
  };

export const bootstrapLibraryScope = (options: Omit<LoadLibraryScopeOptions, 'localFirst' | 'localOnly'>) =>
  loadLibraryScope({ ...options, localFirst: true, localOnly: false });
