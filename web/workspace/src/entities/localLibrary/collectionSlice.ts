// The library table and the user's collections: the service calls behind the library screens,
// and the item detail and delete that also reach the local store in the desktop.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { collectionService, libraryService } from '../../api';
import { isDesktopRuntime } from '@tessarka/common/desktop';
import { getLocalItemDetail, markLocalItemsDeleted, type LocalItemDetail } from './localDbSlice';
import { rememberLocalDeletion } from './trashSlice';
import { failureOf, serviceThunk, type RejectFailure } from '../../lib/failure';
import {
  buildDetailResponseFromLocal,
  isLocalEntityId,
  type CollectionItem,
  type CollectionItemDetail,
  type CollectionItemsPage,
} from './localRecords';
import type { ListingQuery } from './wholeListing';

export interface CollectionPagination {
  page: number;
  page_size: number;
  total: number;
  total_pages: number;
}

export interface CollectionNode {
  id: string;
  name: string;
  parent_id?: string | null;
  children?: CollectionNode[];
  [member: string]: unknown;
}

/**
 * The library table's view: the account and scope it shows, the page and its size, the sort and
 * the search. It outlives the screen, so that a visit elsewhere (the reader) comes back to it.
 */
export interface TableQuery {
  accountId: string | null;
  scopeKey: string | null;
  page: number;
  pageSize: number;
  sortBy?: string;
  sortOrder?: string;
  keyword: string;
}

/** The load of a view: the arguments of `loadLibraryScope` that the view decides. */
export const tableQueryLoad = (view: TableQuery) => ({
  page: view.page,
  pageSize: view.pageSize,
  searchParams: view.keyword ? { keyword: view.keyword } : null,
  sortBy: view.sortBy,
  sortOrder: view.sortOrder,
});

/** What the loads learned of a scope's local store, by account and scope (`localScopeKey`). */
export interface LocalScopeState {
  /** The store holds items of the scope that only this machine knows. */
  hasLocalOnly: boolean;
  /**
   * The scope's mirror of this start (scopeMirror.ts): its whole service listing being written to
   * the store, or written; null before one began, or after one was cut.
   */
  mirror: 'running' | 'done' | null;
}

export const localScopeKey = (accountId: string, scopeKey: string) => `${accountId}\u0000${scopeKey}`;

export interface CollectionState {
  dataSource: CollectionItemsPage | null;
  tableLoading: boolean;
  /** The last load of the table failed with nothing to show (not an empty library). */
  tableFailed: boolean;
  collectionPagination: CollectionPagination;
  activeScopeKey: string | null;
  activeRequestKey: string | null;
  /** The view that the active load shows. */
  activeQuery: ListingQuery | null;
  collections: CollectionNode[];
  refresh: boolean;
  canRefresh: boolean;
  selectedRows: CollectionItem[];
  tableQuery: TableQuery;
  localScopes: Record<string, LocalScopeState>;
}

export const INITIAL_TABLE_QUERY: TableQuery = { accountId: null, scopeKey: null, page: 1, pageSize: 100, keyword: '' };

const initialState: CollectionState = {
  dataSource: null,
  tableLoading: false,
  tableFailed: false,
  collectionPagination: { page: 1, page_size: 100, total: 0, total_pages: 0 },
  activeScopeKey: null,
  activeRequestKey: null,
  activeQuery: null,
  collections: [],
  refresh: false,
  canRefresh: false,
  selectedRows: [],
  tableQuery: INITIAL_TABLE_QUERY,
  localScopes: {},
};

type RejectText = RejectFailure;

export const getLibraryItems = serviceThunk<Record<string, unknown>, CollectionItemsPage>(
  'collection/getLibraryItems',
  'listCollectionsFailed',
  (query) => collectionService.getLibraryItems(query),
);

export const getCollectionItems = serviceThunk<Record<string, unknown> & { collection_id: string }, CollectionItemsPage>(
  'collection/getCollectionItems',
  'listCollectionsFailed',
  (query) => collectionService.getItems(query),
);

export const createTopLevelItem = serviceThunk<
  { item_type: string; title?: string; collection_id?: string },
  CollectionItem
>('collection/createTopLevelItem', 'createCollectionFailed', (body) => collectionService.createTopLevelItem(body));

export const updateItem = serviceThunk<Record<string, unknown> & { id: string }, CollectionItem>(
  'collection/updateItem',
  'updateCollectionFailed',
  ({ id, ...body }) => collectionService.updateItem(id, body),
);

export const getCollectionTreeList = serviceThunk<void, CollectionNode[]>(
  'collection/getCollectionTreeList',
  'listFoldersFailed',
  () => collectionService.getCollectionTreeList(),
);

export const createCollection = serviceThunk<{ name: string; parent_id?: string | null }, CollectionNode>(
  'collection/createCollection',
  'createFolderFailed',
  (body) => collectionService.createCollection(body),
);

export const renameCollection = serviceThunk<{ id: string; name: string }, CollectionNode>(
  'collection/renameCollection',
  'updateFolderFailed',
  (body) => collectionService.updateCollection(body),
);

export const moveCollection = serviceThunk<{ id: string; dest_parent_id: string | null }>(
  'collection/moveCollection',
  'moveFolderFailed',
  (body) => collectionService.moveCollection(body),
);

export const deleteCollection = serviceThunk<{ id: string }>(
  'collection/deleteCollection',
  'deleteFolderFailed',
  ({ id }) => collectionService.deleteCollection({ id, mode: 'collection_only' }),
);

export const batchMoveItems = serviceThunk<{ item_ids: string[]; src_collection_id?: string | null; dest_collection_id: string }>(
  'collection/batchMoveItems',
  'moveItemsFailed',
  (body) => collectionService.batchMoveItems(body),
);

export const importPdfToCollection = serviceThunk<{ pdf_url: string; collection_id?: string; metadata?: unknown }>(
  'collection/importPdfToCollection',
  'importFailed',
  (body) => collectionService.importPdfToCollection(body),
);

export const importToCollection = serviceThunk<{ collection_id: string; metadata: unknown; title?: string; content?: string | null }>(
  'collection/importToCollection',
  'importFailed',
  (body) => collectionService.importToCollection(body),
);

export const restoreItems = serviceThunk<{ item_ids: string[] }>('collection/restoreItems', 'restoreFailed', (body) =>
  collectionService.restoreItems(body),
);

export const restoreCollections = serviceThunk<{ collection_ids: string[] }>(
  'collection/restoreCollections',
  'restoreFailed',
  (body) => collectionService.restoreCollections(body),
);

export const getIndexCount = serviceThunk<void, { indexed_count: number }>(
  'collection/getIndexCount',
  'indexCountFailed',
  () => libraryService.getIndexCount(),
);

interface WithUser {
  user: { user: Record<string, unknown> | null };
}

const accountOf = (state: unknown): string | null => {
  const id = (state as WithUser).user?.user?.user_id;
  return typeof id === 'string' && id !== '' ? id : null;
};

export type ItemDetailArg = string | { itemId: string; accountId?: string | null; localFirst?: boolean };

/** One item's detail: from the local store first for imported items in the desktop, else the service. */
export const getItemDetail = createAsyncThunk<CollectionItemDetail, ItemDetailArg, RejectText>(
  'collection/getItemDetail',
  async (arg, { dispatch, rejectWithValue }) => {
    const itemId = typeof arg === 'string' ? arg : arg.itemId;
    const accountId = typeof arg === 'string' ? null : arg.accountId;
    if (typeof arg === 'object' && arg.localFirst && isDesktopRuntime() && accountId) {
      try {
        const action = await dispatch(getLocalItemDetail({ accountId, itemOrFileId: itemId }));
        const detail = action.payload as LocalItemDetail | null | undefined;
        if (getLocalItemDetail.fulfilled.match(action) && detail) return buildDetailResponseFromLocal(detail, itemId);
      } catch {
        // the service answers below
      }
    }
    try {
      return (await collectionService.getItemDetail(itemId)) as CollectionItemDetail;
    } catch (error) {
      return rejectWithValue(failureOf(error, 'listCollectionsFailed'));
    }
  },
);

/** Deletes on the service what it knows, then marks every id deleted in the local store. */
export const deleteItem = createAsyncThunk<Record<string, never>, { item_ids: string[] }, RejectText>(
  'collection/deleteItem',
  async ({ item_ids }, { dispatch, getState, rejectWithValue }) => {
    const accountId = accountOf(getState());
    const serviceIds = item_ids.filter((id) => !isLocalEntityId(id));
    try {
      if (serviceIds.length > 0) await collectionService.deleteItem({ item_ids: serviceIds });
      if (isDesktopRuntime() && accountId && item_ids.length > 0) {
        const marked = await dispatch(markLocalItemsDeleted({ accountId, itemOrFileIds: item_ids }));
        if (markLocalItemsDeleted.rejected.match(marked)) throw marked.payload;
        // The service does not know imported items: the Trash screen lists them from here.
        await dispatch(rememberLocalDeletion({ accountId, ids: item_ids.filter(isLocalEntityId) }));
      }
      return {};
    } catch (error) {
      return rejectWithValue(failureOf(error, 'deleteCollectionFailed'));
    }
  },
);

export const collectionSlice = createSlice({
  name: 'collection',
  initialState,
  reducers: {
    setActiveScopeContext: (
      state,
      action: PayloadAction<{ scopeKey: string | null; requestKey: string | null; query?: ListingQuery | null }>,
    ) => {
      state.activeScopeKey = action.payload.scopeKey;
      state.activeRequestKey = action.payload.requestKey;
      state.activeQuery = action.payload.query ?? null;
    },
    setTableLoading: (state, action: PayloadAction<boolean>) => {
      state.tableLoading = action.payload;
    },
    setTableFailed: (state, action: PayloadAction<boolean>) => {
      state.tableFailed = action.payload;
    },
    setDataSource: (state, action: PayloadAction<CollectionItemsPage | null>) => {
      state.dataSource = action.payload;
    },
    setCollectionPagination: (state, action: PayloadAction<Partial<CollectionPagination>>) => {
      state.collectionPagination = { ...state.collectionPagination, ...action.payload };
    },
    setRefresh: (state, action: PayloadAction<boolean>) => {
      state.refresh = action.payload;
    },
    setSelectedRows: (state, action: PayloadAction<CollectionItem[]>) => {
      state.selectedRows = action.payload;
    },
    setTableQuery: (state, action: PayloadAction<TableQuery>) => {
      state.tableQuery = action.payload;
    },
    setLocalScope: (state, action: PayloadAction<{ key: string } & Partial<LocalScopeState>>) => {
      const { key, ...learned } = action.payload;
      state.localScopes[key] = { ...{ hasLocalOnly: false, mirror: null }, ...state.localScopes[key], ...learned };
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(updateItem.fulfilled, (state, action) => {
        state.canRefresh = true;
        const answer = action.payload as CollectionItem | undefined;
        if (!answer || typeof answer !== 'object') return;
        state.selectedRows = state.selectedRows.map((row) =>
          row.id === action.meta.arg.id ? { ...row, ...answer } : row,
        );
      })
      .addCase(getCollectionTreeList.fulfilled, (state, action) => {
        const answer = action.payload as unknown;
        const list = Array.isArray(answer) ? answer : (answer as { items?: unknown } | null)?.items;
        state.collections = Array.isArray(list) ? (list as CollectionNode[]) : [];
      });
  },
});

export interface WithCollection {
  collection: CollectionState;
}

export const collectionSelectors = {
  getCollections: (state: WithCollection) => state.collection.collections,
  getCollectionPagination: (state: WithCollection) => state.collection.collectionPagination,
  getDataSource: (state: WithCollection) => state.collection.dataSource,
  getTableLoading: (state: WithCollection) => state.collection.tableLoading,
  getTableFailed: (state: WithCollection) => state.collection.tableFailed,
  getRefresh: (state: WithCollection) => state.collection.refresh,
  getSelectedRows: (state: WithCollection) => state.collection.selectedRows,
  getTableQuery: (state: WithCollection) => state.collection.tableQuery,
  getLocalScope: (state: WithCollection, key: string): LocalScopeState | undefined => state.collection.localScopes[key],
};

export const collectionActions = collectionSlice.actions;
export const collectionReducer = collectionSlice.reducer;
