// Loading a library view (the whole library or one collection): from the account's local store
// first when it holds the initial import, then from the service, whose first page is written back.
// A scope that holds items only this machine knows is listed from the local store throughout
// (the rule of the union is in wholeListing.ts). Once per start each scope the user opens is
// mirrored whole into the store in the background (scopeMirror.ts).
import { isUnauthorizedFailure } from '../user';
import { listLocalItems, upsertLocalItems, type LocalListingPage } from './localDbSlice';
import { collectionActions, localScopeKey } from './collectionSlice';
import {
  buildLocalLibraryRecord,
  getScopeLibraryId,
  mergeChildrenFromExistingPayload,
  normalizeItemsResponse,
  type CollectionItemsPage,
} from './localRecords';
import {
  askScopeService,
  beginMirror,
  collectionOf,
  continueMirror,
  isUnauthorized,
  mirrorDue,
  runMirror,
  scopeRecords,
  type AppDispatch,
  type GetState,
  type MirrorRest,
  type ScopeMirror,
} from './scopeMirror';
import { localListingArgs, pageFromListing, type ListingQuery } from './wholeListing';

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

/** A page of the scope's listing from the local store, as the table shows it. */
export interface LocalListing {
  page: CollectionItemsPage;
  /** The scope holds items that only this machine knows: its listing is the local store's. */
  hasLocalOnly: boolean;
}

/** One page of the scope's listing from the local store; null outside the desktop or when the read fails. */
export async function loadLocalListing({
  dispatch,
  accountId,
  libraryId,
  query,
}: {
  dispatch: AppDispatch;
  accountId: string;
  libraryId?: string | null;
  query: ListingQuery;
}): Promise<LocalListing | null> {
  const action = await dispatch(listLocalItems(localListingArgs(accountId, getScopeLibraryId(libraryId), query)));
  const answer = action.payload as LocalListingPage | null | undefined;
  if (!listLocalItems.fulfilled.match(action) || !answer || !Array.isArray(answer.items)) return null;
  return { page: pageFromListing(answer, query), hasLocalOnly: !!answer.hasLocalOnly };
}

/**
 * Writes a service page of the scope to the local store: the scope's library row and the items, in
 * one call and one transaction (the row first: the items refer to it). Answers whether they were
 * written.
 */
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
}): Promise<boolean> {
  const scopeId = getScopeLibraryId(libraryId);
  const account = accountId ?? '';
  const written = await dispatch(
    upsertLocalItems({
      accountId: account,
      records: scopeRecords([payload], account, scopeId),
      libraries: [buildLocalLibraryRecord(account, scopeId, collectionName)],
    }),
  );
  return upsertLocalItems.fulfilled.match(written);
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

    // How this scope is listed (wholeListing.ts): from the local store when it holds local-only
    // items, else from the service. What an earlier load learned of the scope decides until a
    // read of the store tells again; unknown, the store is read first.
    const query: ListingQuery = { page, pageSize, searchParams, sortBy, sortOrder };
    const account = initialSyncCompleted && accountId ? accountId : null;
    const storeScope = localScopeKey(accountId ?? '', getScopeLibraryId(libraryId));
    const known = account ? collectionOf(getState).localScopes[storeScope] : undefined;
    let listsLocally: boolean | null = account ? (known ? known.hasLocalOnly : null) : false;
    const readListing = async (): Promise<LocalListing | null> => {
      if (!account) return null;
      const read = await loadLocalListing({ dispatch, accountId: account, libraryId, query });
      if (read) {
        listsLocally = read.hasLocalOnly;
        dispatch(collectionActions.setLocalScope({ key: storeScope, hasLocalOnly: read.hasLocalOnly }));
      }
      return read;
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
      const shownScope = collectionOf(getState).activeScopeKey;
      dispatch(collectionActions.setActiveScopeContext({ scopeKey, requestKey, query }));
      dispatch(collectionActions.setTableLoading(true));
      dispatch(collectionActions.setTableFailed(false));
      // The rows on screen stay, marked as loading, until this load shows its page; only the rows
      // of another scope go at once.
      if (shownScope !== scopeKey) dispatch(collectionActions.setDataSource(null));
    }

    const isLocalFirst = !silent && localFirst && initialSyncCompleted && !searchParams && page === 1 && pageSize === 100;
    // A local-only load (after an import) shows the store's page of the view on screen, whichever
    // page that is, and never asks the service.
    const storeOnly = !silent && localFirst && localOnly && !!account;

    // The local store's page, at once: the local-first first page, and any page of a scope that is
    // listed locally (whose page does not wait for the service).
    let shown: CollectionItemsPage | null = null;
    if (!silent && account && (isLocalFirst || storeOnly || listsLocally !== false)) {
      const read = await readListing();
      const showable = read && (read.hasLocalOnly || ((isLocalFirst || storeOnly) && read.page.items.length > 0));
      if (read && showable && isActive()) {
        showPage(dispatch, read.page);
        shown = read.page;
      }
      if (storeOnly) {
        if (!shown && isActive()) dispatch(collectionActions.setTableLoading(false));
        console.info('[library-scope] local-only-complete', {
          scopeKey,
          requestKey,
          localItemCount: shown ? shown.items.length : 0,
          localTotal: shown ? shown.total : 0,
        });
        return shown ?? undefined;
      }
    }

    const request: Record<string, unknown> = { ...(searchParams ?? {}), page, page_size: pageSize };
    if (sortBy && sortOrder) {
      request.sort_by = sortBy;
      request.sort_order = sortOrder;
    }
    const { action, answer, fulfilled } = await askScopeService(dispatch, libraryId, request);

    if (!silent && !isActive()) {
      logStale();
      return undefined;
    }

    // A 401 is the same refusal as the "unauthorized" answer: the screen decides what follows.
    if ((fulfilled && isUnauthorized(answer)) || (!fulfilled && isUnauthorizedFailure(action.payload?.message))) {
      onUnauthorized?.();
      if (!silent) dispatch(collectionActions.setTableLoading(false));
      return undefined;
    }

    if (fulfilled && answer && Array.isArray(answer.items)) {
      const next = mergeChildrenFromExistingPayload(normalizeItemsResponse(answer), previous);
      const named = collectionOf(getState).collections.find((collection) => collection.id === libraryId);
      const collectionName = named ? named.name : libraryId ? `Collection ${libraryId}` : 'My Library';
      // The scope's mirror of this start (scopeMirror.ts), for a view that the store serves.
      const mirror: ScopeMirror | null =
        !silent && account
          ? {
              dispatch,
              getState,
              accountId: account,
              libraryId,
              scopeKey,
              storeScope,
              collectionName,
              pageSize,
              refresh: () => refreshFromStore(dispatch, getState, { accountId: account, libraryId, scopeKey, storeScope }),
            }
          : null;
      // The first page without a search is written to the local store, and a scope listed locally
      // has every page without a search written. A first page of the service's own order begins
      // the scope's mirror when it has none yet: it is written as the mirror's first part.
      let rest: MirrorRest | null = null;
      let begun = false;
      if (!searchParams && (page === 1 || listsLocally === true)) {
        if (mirror && page === 1 && !(sortBy && sortOrder) && mirrorDue(getState, storeScope)) {
          rest = await beginMirror(mirror, answer);
          begun = true;
        } else {
          await persistLibraryScopeToLocal({ dispatch, accountId, libraryId, collectionName, payload: answer });
        }
      }
      const result = await showAnswer(next, begun);
      // The rest of the mirror, or a whole one, in the background: the view does not wait for it.
      // A mirror cut at its first part waits for the next load.
      if (mirror && rest) void continueMirror(mirror, rest);
      else if (mirror && !begun && mirrorDue(getState, storeScope)) void runMirror(mirror);
      return result;
    }

    if (!silent) {
      dispatch(collectionActions.setTableLoading(false));
      // A failed call with nothing on screen is a failure, not an empty library; a local page
      // already shown stays as it is.
      if (!fulfilled && !shown && !collectionOf(getState).dataSource) dispatch(collectionActions.setTableFailed(true));
    }
    console.info('[library-scope] empty-result', { scopeKey, requestKey });
    return undefined;

    // The view after the service answered: the page shown from the store, read again when it may
    // have changed, or the service's page.
    async function showAnswer(next: CollectionItemsPage, mirrored: boolean): Promise<CollectionItemsPage | undefined> {
      if (silent) return next;
      // A newer load may have started while the page was written: its table is not ours to fill.
      if (!isActive()) {
        logStale();
        return undefined;
      }
      // A page shown from the local store stands (the scope's mirror shows it again once done),
      // unless it was the local-first page or the mirror's first part was written: then it is read
      // again.
      if (shown && !isLocalFirst && !mirrored) {
        dispatch(collectionActions.setTableLoading(false));
        return shown;
      }
      if (account && (isLocalFirst || listsLocally !== false)) {
        const read = await readListing();
        if (!isActive()) {
          logStale();
          return undefined;
        }
        if (read && (read.hasLocalOnly || (isLocalFirst && read.page.items.length > 0))) {
          showPage(dispatch, read.page);
          return read.page;
        }
      }
      showPage(dispatch, next);
      return next;
    }
  };

/**
 * Once a scope's mirror is done: the view on screen, when it is of that scope and listed from the
 * store, read again and shown (unless another load has taken the table meanwhile).
 */
async function refreshFromStore(
  dispatch: AppDispatch,
  getState: GetState,
  { accountId, libraryId, scopeKey, storeScope }: { accountId: string; libraryId?: string | null; scopeKey: string; storeScope: string },
): Promise<void> {
  const before = collectionOf(getState);
  const query = before.activeQuery;
  if (before.activeScopeKey !== scopeKey || !query || before.tableLoading || !before.localScopes[storeScope]?.hasLocalOnly) return;
  const read = await loadLocalListing({ dispatch, accountId, libraryId, query });
  if (!read) return;
  dispatch(collectionActions.setLocalScope({ key: storeScope, hasLocalOnly: read.hasLocalOnly }));
  const now = collectionOf(getState);
  if (read.hasLocalOnly && now.activeRequestKey === before.activeRequestKey && !now.tableLoading) showPage(dispatch, read.page);
}

export const bootstrapLibraryScope = (options: Omit<LoadLibraryScopeOptions, 'localFirst' | 'localOnly'>) =>
  loadLibraryScope({ ...options, localFirst: true, localOnly: false });
