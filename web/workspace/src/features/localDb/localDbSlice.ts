// The local library store of the signed-in account (desktop only) and the Zotero probe.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { DESKTOP_COMMANDS, desktopInvoke, isDesktopRuntime } from '../../desktop';
import { STORAGE_KEYS, StorageTTL } from '../../lib/storage';

export interface AccountDbStatus {
  [field: string]: unknown;
}

export interface LocalBootstrapStatus {
  [field: string]: unknown;
}

export interface ZoteroAvailability {
  isRunning: boolean;
  hasDatabase: boolean;
  isAvailable: boolean;
  resolvedDbPath: string | null;
  lastCheckedAt: string;
}

export interface LocalDbState {
  isInitialized: boolean;
  accountDbStatus: AccountDbStatus | null;
  bootstrapStatus: LocalBootstrapStatus | null;
  zoteroAvailability: ZoteroAvailability | null;
  error: string | null;
  bootstrapError: string | null;
  zoteroError: string | null;
}

/**
 * The one rule for local-store and Zotero failures: a non-empty text unchanged, else an error's
 * non-empty message, else its JSON unless that is "{}", else the call's fallback.
 */
export function toLocalDbErrorMessage(error: unknown, fallback: string): string {
  if (typeof error === 'string' && error !== '') return error;
  if (error && typeof error === 'object') {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
    try {
      const json = JSON.stringify(error);
      if (json && json !== '{}') return json;
    } catch {
      // fall back below
    }
  }
  return fallback;
}

export const readStoredZoteroAvailability = (): ZoteroAvailability | null =>
  StorageTTL.get<ZoteroAvailability>(STORAGE_KEYS.ZOTERO_AVAILABILITY);

const createInitialState = (): LocalDbState => ({
  isInitialized: false,
  accountDbStatus: null,
  bootstrapStatus: null,
  zoteroAvailability: readStoredZoteroAvailability(),
  error: null,
  bootstrapError: null,
  zoteroError: null,
});

type RejectText = { rejectValue: string };

export const initAccountDb = createAsyncThunk<AccountDbStatus | null, string, RejectText>(
  'localDb/initAccountDb',
  async (accountId, { rejectWithValue }) => {
    if (!isDesktopRuntime()) return null;
    try {
      return await desktopInvoke<AccountDbStatus>(DESKTOP_COMMANDS.initAccountDb, { accountId });
    } catch (error) {
      return rejectWithValue(toLocalDbErrorMessage(error, '初始化本地数据库失败'));
    }
  },
);

export const getLocalBootstrapStatus = createAsyncThunk<LocalBootstrapStatus | null, string, RejectText>(
  'localDb/getLocalBootstrapStatus',
  async (accountId, { rejectWithValue }) => {
    if (!isDesktopRuntime()) return null;
    try {
      return await desktopInvoke<LocalBootstrapStatus>(DESKTOP_COMMANDS.getLocalBootstrapStatus, { accountId });
    } catch (error) {
      return rejectWithValue(toLocalDbErrorMessage(error, '获取本地引导状态失败'));
    }
  },
);

const isEmptyAnswer = (value: unknown) =>
  value === null || value === undefined || (typeof value === 'object' && Object.keys(value as object).length === 0);

export const probeZoteroAvailability = createAsyncThunk<ZoteroAvailability | null, void, RejectText>(
  'localDb/probeZoteroAvailability',
  async (_arg, { rejectWithValue }) => {
    if (!isDesktopRuntime()) return null;
    try {
      const answer = await desktopInvoke<ZoteroAvailability | null>(DESKTOP_COMMANDS.probeZoteroAvailability);
      if (isEmptyAnswer(answer)) StorageTTL.remove(STORAGE_KEYS.ZOTERO_AVAILABILITY);
      else StorageTTL.set(STORAGE_KEYS.ZOTERO_AVAILABILITY, answer);
      return answer ?? null;
    } catch (error) {
      StorageTTL.remove(STORAGE_KEYS.ZOTERO_AVAILABILITY);
      return rejectWithValue(toLocalDbErrorMessage(error, '检测 Zotero 可用性失败'));
    }
  },
);

export const localDbSlice = createSlice({
  name: 'localDb',
  initialState: createInitialState,
  reducers: {
    resetLocalDbState: () => createInitialState(),
  },
  extraReducers: (builder) => {
    builder
      .addCase(initAccountDb.fulfilled, (state, action) => {
        state.isInitialized = !!action.payload;
        state.accountDbStatus = action.payload;
        state.error = null;
      })
      .addCase(initAccountDb.rejected, (state, action) => {
        state.isInitialized = false;
        state.accountDbStatus = null;
        state.error = action.payload ?? '初始化本地数据库失败';
      })
      .addCase(getLocalBootstrapStatus.fulfilled, (state, action) => {
        state.bootstrapStatus = action.payload;
        state.bootstrapError = null;
      })
      .addCase(getLocalBootstrapStatus.rejected, (state, action) => {
        state.bootstrapError = action.payload ?? '获取本地引导状态失败';
      })
      .addCase(probeZoteroAvailability.fulfilled, (state, action) => {
        state.zoteroAvailability = action.payload;
        state.zoteroError = null;
      })
      .addCase(probeZoteroAvailability.rejected, (state, action) => {
        state.zoteroAvailability = null;
        state.zoteroError = action.payload ?? '检测 Zotero 可用性失败';
      });
  },
});

export const localDbActions = localDbSlice.actions;
export const { resetLocalDbState } = localDbSlice.actions;
export const localDbReducer = localDbSlice.reducer;

export const localDbThunks = { initAccountDb, getLocalBootstrapStatus, probeZoteroAvailability };
