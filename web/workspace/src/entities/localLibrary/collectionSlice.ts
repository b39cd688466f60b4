// The library table and the user's collections: the service calls behind the library screens,
// and the item detail and delete that also reach the local store in the desktop.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { collectionService, libraryService } from '../../api';
import { isDesktopRuntime } from '@tessarka/common/desktop';
import { getLocalItemDetail, markLocalItemsDeleted, type LocalItemDetail } from './localDbSlice';
import { rememberLocalDeletion } from '../../features/trash/trashSlice';
import {
  buildDetailResponseFromLocal,
  isLocalEntityId,
  type CollectionItem,
  type CollectionItemDetail,
  type CollectionItemsPage,
} from './localRecords';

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

export interface CollectionState {
  dataSource: CollectionItemsPage | null;
  tableLoading: boolean;
  /** The last load of the table failed with nothing to show (not an empty library). */
  tableFailed: boolean;
  collectionPagination: CollectionPagination;
  activeScopeKey: string | null;
  activeRequestKey: string | null;
  collections: CollectionNode[];
  refresh: boolean;
  canRefresh: boolean;
  selectedRows: CollectionItem[];
}

const initialState: CollectionState = {
  dataSource: null,
  tableLoading: false,
  tableFailed: false,
  collectionPagination: { page: 1, page_size: 100, total: 0, total_pages: 0 },
  activeScopeKey: null,
  activeRequestKey: null,
  collections: [],
  refresh: false,
  canRefresh: false,
  selectedRows: [],
};

type RejectText = { rejectValue: string };

const messageOf = (error: unknown, fallback: string): string =>
  error instanceof Error && error.message ? error.message : fallback;

/** A thunk over one service call: its answer, or the failure's message, else the fixed text. */
function serviceThunk<Arg, Result = unknown>(type: string, fallback: string, call: (arg: Arg) => Promise<unknown>) {
  return createAsyncThunk<Result, Arg, RejectText>(type, async (arg, { rejectWithValue }) => {
    try {
      return (await call(arg)) as Result;
    } catch (error) {
      return rejectWithValue(messageOf(error, fallback));
    }
  });
}

export const getLibraryItems = serviceThunk<Record<string, unknown>, CollectionItemsPage>(
  'collection/getLibraryItems',
  '获取知识库列表失败',
  (query) => collectionService.getLibraryItems(query),
);

export const getCollectionItems = serviceThunk<Record<string, unknown> & { collection_id: string }, CollectionItemsPage>(
  'collection/getCollectionItems',
  '获取知识库列表失败',
  (query) => collectionService.getItems(query),
);

export const createTopLevelItem = serviceThunk<
  { item_type: string; title?: string; collection_id?: string },
  CollectionItem
>('collection/createTopLevelItem', '创建知识库列表失败', (body) => collectionService.createTopLevelItem(body));

export const updateItem = serviceThunk<Record<string, unknown> & { id: string }, CollectionItem>(
  'collection/updateItem',
  '更新知识库列表失败',
  ({ id, ...body }) => collectionService.updateItem(id, body),
);

export const getCollectionTreeList = serviceThunk<void, CollectionNode[]>(
  'collection/getCollectionTreeList',
  '获取文件夹失败',
  () => collectionService.getCollectionTreeList(),
);

export const createCollection = serviceThunk<{ name: string; parent_id?: string | null }, CollectionNode>(
  'collection/createCollection',
  '创建文件夹失败',
  (body) => collectionService.createCollection(body),
);

export const renameCollection = serviceThunk<{ id: string; name: string }, CollectionNode>(
  'collection/renameCollection',
  '更新文件夹失败',
  (body) => collectionService.updateCollection(body),
);

export const moveCollection = serviceThunk<{ id: string; dest_parent_id: string | null }>(
  'collection/moveCollection',
  '移动文件夹失败',
  (body) => collectionService.moveCollection(body),
);

export const deleteCollection = serviceThunk<{ id: string }>(
  'collection/deleteCollection',
  '删除文件夹失败',
  ({ id }) => collectionService.deleteCollection({ id, mode: 'collection_only' }),
);

export const batchMoveItems = serviceThunk<{ item_ids: string[]; src_collection_id?: string | null; dest_collection_id: string }>(
  'collection/batchMoveItems',
  '移动文献失败',
  (body) => collectionService.batchMoveItems(body),
);

export const importPdfToCollection = serviceThunk<{ pdf_url: string; collection_id?: string; metadata?: unknown }>(
  'collection/importPdfToCollection',
  '导入失败',
  (body) => collectionService.importPdfToCollection(body),
);

export const importToCollection = serviceThunk<{ collection_id: string; metadata: unknown; title?: string; content?: string | null }>(
  'collection/importToCollection',
  '导入失败',
  (body) => collectionService.importToCollection(body),
);

export const restoreItems = serviceThunk<{ item_ids: string[] }>('collection/restoreItems', '恢复失败', (body) =>
  collectionService.restoreItems(body),
);

export const restoreCollections = serviceThunk<{ collection_ids: string[] }>(
  'collection/restoreCollections',
  '恢复失败',
  (body) => collectionService.restoreCollections(body),
);

export const getIndexCount = serviceThunk<void, { indexed_count: number }>(
  'collection/getIndexCount',
  '获取索引数量失败',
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
      return rejectWithValue(messageOf(error, '获取知识库列表失败'));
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
      return rejectWithValue(messageOf(error, '删除知识库列表失败'));
    }
  },
);

export const collectionSlice = createSlice({
  name: 'collection',
  initialState,
  reducers: {
    setActiveScopeContext: (state, action: PayloadAction<{ scopeKey: string | null; requestKey: string | null }>) => {
      state.activeScopeKey = action.payload.scopeKey;
      state.activeRequestKey = action.payload.requestKey;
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

interface WithCollection {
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
};

export const collectionActions = collectionSlice.actions;
export const collectionReducer = collectionSlice.reducer;

export const collectionThunks = {
  getLibraryItems,
  getCollectionItems,
  createTopLevelItem,
  updateItem,
  getItemDetail,
  deleteItem,
  getCollectionTreeList,
  createCollection,
  renameCollection,
  moveCollection,
  deleteCollection,
  batchMoveItems,
  importPdfToCollection,
  importToCollection,
  restoreItems,
  restoreCollections,
  getIndexCount,
};
