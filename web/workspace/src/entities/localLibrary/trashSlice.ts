// The library's trash. The service keeps the trash of its own items and collections; items that
// only this machine has (imported from Zotero) are marked deleted in the local store, and their
// ids are kept here, by account, so that the Trash screen lists them and can restore them.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { trashService } from '../../api';
import type { CollectionItem, CollectionItemsPage } from './localRecords';
import { getLocalItemDetail, upsertLocalItems, type LocalItemDetail, type LocalItemRecord } from './localDbSlice';
import { StorageTTL } from '@tessarka/common/storage';
import { isDesktopRuntime } from '@tessarka/common/desktop';
import { failure, failureOf, type Failure, type RejectFailure } from '../../lib/failure';

/** Where the ids of the locally deleted items live between runs: account id to ids. */
export const LOCAL_TRASH_STORAGE_KEY = 'tsr_local_trash';

export interface TrashState {
  /** Locally deleted item ids by account, most recently deleted first. */
  localDeleted: Record<string, string[]>;
  items: CollectionItemsPage | null;
  collections: CollectionItemsPage | null;
  loading: boolean;
  error: Failure | null;
}

const readStored = (): Record<string, string[]> => {
  const stored = StorageTTL.get<Record<string, unknown>>(LOCAL_TRASH_STORAGE_KEY);
  if (!stored || typeof stored !== 'object') return {};
  const out: Record<string, string[]> = {};
  for (const [account, ids] of Object.entries(stored)) {
    if (Array.isArray(ids)) out[account] = ids.filter((id): id is string => typeof id === 'string');
  }
  return out;
};

export const createTrashInitialState = (): TrashState => ({
  localDeleted: readStored(),
  items: null,
  collections: null,
  loading: false,
  error: null,
});

type RejectText = RejectFailure;
type Query = { page: number; page_size: number };

export const getTrashItems = createAsyncThunk<CollectionItemsPage, Query, RejectText>(
  'trash/getTrashItems',
  async (query, { rejectWithValue }) => {
    try {
      return (await trashService.getTrashItems(query)) as CollectionItemsPage;
    } catch (error) {
      return rejectWithValue(failureOf(error, 'trashFailed'));
    }
  },
);

export const getTrashCollections = createAsyncThunk<CollectionItemsPage, Query, RejectText>(
  'trash/getTrashCollections',
  async (query, { rejectWithValue }) => {
    try {
      return (await trashService.getTrashCollections(query)) as CollectionItemsPage;
    } catch (error) {
      return rejectWithValue(failureOf(error, 'trashFailed'));
    }
  },
);

export interface WithTrash {
  trash: TrashState;
}

/** Keeps the ids of imported items just marked deleted in the local store. */
export const rememberLocalDeletion = createAsyncThunk<void, { accountId: string; ids: string[] }>(
  'trash/rememberLocalDeletion',
  async (arg, { dispatch }) => {
    if (!arg.ids.length) return;
    dispatch(trashSlice.actions.addLocalDeleted(arg));
  },
);

/** A row of the Trash table for a locally deleted item. */
const trashRowOf = (record: LocalItemRecord): CollectionItem => ({
  id: record.id,
  title: record.title ?? '',
  deleted_at: record.updatedAt ?? null,
  source_origin: 'local_import',
});

/**
 * The locally deleted items of the account that are still deleted, from the local store. Ids the
 * store no longer holds as deleted (restored, or listed again by the service) are forgotten.
 */
export const getLocalTrashItems = createAsyncThunk<CollectionItem[], string>(
  'trash/getLocalTrashItems',
  async (accountId, { dispatch, getState }) => {
    const ids = (getState() as WithTrash).trash.localDeleted[accountId] ?? [];
    if (!isDesktopRuntime() || !accountId || ids.length === 0) return [];
    const rows: CollectionItem[] = [];
    const gone: string[] = [];
    for (const id of ids) {
      const action = await dispatch(getLocalItemDetail({ accountId, itemOrFileId: id }));
      const detail = action.payload as LocalItemDetail | null | undefined;
      if (!getLocalItemDetail.fulfilled.match(action) || !detail?.item) continue;
      if (detail.item.isDeleted) rows.push({ ...trashRowOf(detail.item), id });
      else gone.push(id);
    }
    if (gone.length) {
      dispatch(trashSlice.actions.removeLocalDeleted({ accountId, ids: gone }));
    }
    return rows;
  },
);

/** Puts locally deleted items back: their records are written again with the deletion mark off. */
export const restoreLocalItems = createAsyncThunk<void, { accountId: string; ids: string[] }, RejectText>(
  'trash/restoreLocalItems',
  async ({ accountId, ids }, { dispatch, rejectWithValue }) => {
    const records: LocalItemRecord[] = [];
    for (const id of ids) {
      const action = await dispatch(getLocalItemDetail({ accountId, itemOrFileId: id }));
      const detail = action.payload as LocalItemDetail | null | undefined;
      if (!getLocalItemDetail.fulfilled.match(action) || !detail?.item) return rejectWithValue(failure('restoreFailed'));
      records.push({ ...detail.item, isDeleted: false, updatedAt: new Date().toISOString() });
    }
    const written = await dispatch(upsertLocalItems({ accountId, records }));
    if (upsertLocalItems.rejected.match(written)) return rejectWithValue(written.payload ?? failure('restoreFailed'));
    dispatch(trashSlice.actions.removeLocalDeleted({ accountId, ids }));
  },
);

export const trashSlice = createSlice({
  name: 'trash',
  initialState: createTrashInitialState,
  // The ids are stored under tsr_local_trash after each change (app/store/persistence.ts).
  reducers: {
    addLocalDeleted: (state, action: PayloadAction<{ accountId: string; ids: string[] }>) => {
      const { accountId, ids } = action.payload;
      const kept = (state.localDeleted[accountId] ?? []).filter((id) => !ids.includes(id));
      state.localDeleted[accountId] = [...ids, ...kept];
    },
    removeLocalDeleted: (state, action: PayloadAction<{ accountId: string; ids: string[] }>) => {
      const { accountId, ids } = action.payload;
      state.localDeleted[accountId] = (state.localDeleted[accountId] ?? []).filter((id) => !ids.includes(id));
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(getTrashItems.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(getTrashItems.fulfilled, (state, action) => {
        state.loading = false;
        state.items = action.payload;
      })
      .addCase(getTrashItems.rejected, (state, action) => {
        state.loading = false;
        state.items = null;
        state.error = action.payload ?? null;
      })
      .addCase(getTrashCollections.pending, (state) => {
        state.loading = true;
        state.error = null;
      })
      .addCase(getTrashCollections.fulfilled, (state, action) => {
        state.loading = false;
        state.collections = action.payload;
      })
      .addCase(getTrashCollections.rejected, (state, action) => {
        state.loading = false;
        state.collections = null;
        state.error = action.payload ?? null;
      });
  },
});

export const trashSelectors = {
  getLocalDeleted: (state: WithTrash, accountId: string) => state.trash.localDeleted[accountId] ?? [],
  getItems: (state: WithTrash) => state.trash.items,
  getCollections: (state: WithTrash) => state.trash.collections,
  getLoading: (state: WithTrash) => state.trash.loading,
  getError: (state: WithTrash) => state.trash.error,
};

export const trashActions = trashSlice.actions;
export const trashReducer = trashSlice.reducer;
