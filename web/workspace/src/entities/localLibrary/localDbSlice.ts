// The signed-in account's local library store (desktop only) and the Zotero probe. Every page-side
// call of the local-library and Zotero commands goes through the thunks of this file.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { DESKTOP_COMMANDS, desktopInvoke, isDesktopRuntime } from '@tessarka/common/desktop';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { failure, type Failure, type FailureCode, type RejectFailure } from '../../lib/failure';

/** The local library id that stands for the whole library. */
export const ROOT_LIBRARY_SCOPE = '__root__';

export interface AccountDbStatus {
  accountId: string;
  dbPath?: string;
  filesDir?: string;
  initialized?: boolean;
  schemaVersion?: number;
  [field: string]: unknown;
}

export interface LocalBootstrapStatus {
  accountId: string;
  initialSyncCompleted?: boolean;
  [field: string]: unknown;
}

export interface ZoteroAvailability {
  isRunning?: boolean;
  hasDatabase?: boolean;
  isAvailable: boolean;
  resolvedDbPath?: string | null;
  lastCheckedAt?: string;
}

export interface LocalLibraryRecord {
  id: string;
  accountId: string;
  serverId: string | null;
  name: string;
  description: string | null;
  origin: string;
  syncStatus: string;
  localVersion: number;
  createdAt: string | null;
  updatedAt: string | null;
  serverUpdatedAt: string | null;
  rawServerJson: string | null;
}

export interface LocalItemRecord {
  id: string;
  accountId: string;
  libraryId: string;
  serverId: string | null;
  zoteroLibraryKey: string | null;
  zoteroItemKey: string | null;
  title: string | null;
  authorsJson: string | null;
  year: string | null;
  doi: string | null;
  abstractText: string | null;
  itemType: string | null;
  origin: string;
  syncStatus: string;
  localVersion: number;
  isDeleted: boolean;
  createdAt: string | null;
  updatedAt: string | null;
  serverUpdatedAt: string | null;
  rawZoteroJson: string | null;
  rawServerJson: string | null;
}

export interface LocalFileRecord {
  id: string;
  accountId: string;
  itemId: string;
  fileRole: string;
  storageType: string;
  managedRelPath: string;
  originalSourcePath: string | null;
  originalFileName: string | null;
  mimeType: string | null;
  fileSize: number | null;
  sha256: string;
  md5: string | null;
  availabilityStatus: string;
  copyStatus: string;
  remoteUrl: string | null;
  ossKey: string | null;
  createdAt: string | null;
  updatedAt: string | null;
}

export interface LocalItemsPage {
  items: LocalItemRecord[];
  files: LocalFileRecord[];
  total: number;
}

/** One page of a library's listing from the local store (list_local_items). */
export interface LocalListingPage {
  items: LocalItemRecord[];
  /** The service copies of the page's shadows, which `items` leaves out. */
  serverCopies: LocalItemRecord[];
  files: LocalFileRecord[];
  total: number;
  /** The library holds an item that only this machine knows. */
  hasLocalOnly: boolean;
}

export interface LocalItemDetail {
  item: LocalItemRecord;
  primaryFile: LocalFileRecord | null;
  primaryFileAbsolutePath: string | null;
}

export interface ZoteroImportResult {
  importedCount: number;
  skippedCount: number;
  failedCount: number;
  [field: string]: unknown;
}

export interface LocalDbState {
  initialized: boolean;
  initPayload: AccountDbStatus | null;
  bootstrapStatus: LocalBootstrapStatus | null;
  zoteroAvailability: ZoteroAvailability | null;
  initLoading: boolean;
  statusLoading: boolean;
  zoteroAvailabilityLoading: boolean;
  error: Failure | null;
}

const isNonBlankText = (value: unknown): value is string => typeof value === 'string' && value.trim() !== '';

/**
 * The one rule for local-store and Zotero failures: a non-blank text unchanged, else a non-blank
 * `message`, else the JSON form unless it is empty or "{}", else the call's fallback.
 */
export function extractErrorMessage(error: unknown, fallback: string): string {
  if (isNonBlankText(error)) return error;
  if (error !== null && typeof error === 'object') {
    const message = (error as { message?: unknown }).message;
    if (isNonBlankText(message)) return message;
  }
  try {
    const json = JSON.stringify(error);
    if (typeof json === 'string' && json !== '' && json !== '{}') return json;
  } catch {
    // no JSON form (a cycle, a BigInt): the fallback below
  }
  return fallback;
}

export const loadPersistedZoteroAvailability = (): ZoteroAvailability | null =>
  StorageTTL.get<ZoteroAvailability>(STORAGE_KEYS.ZOTERO_AVAILABILITY);

const createInitialState = (): LocalDbState => ({
  initialized: false,
  initPayload: null,
  bootstrapStatus: null,
  zoteroAvailability: loadPersistedZoteroAvailability(),
  initLoading: false,
  statusLoading: false,
  zoteroAvailabilityLoading: false,
  error: null,
});

type RejectText = RejectFailure;

/** The failure of a command: the text it answered when there is one, else only the code. */
const commandFailure = (error: unknown, code: FailureCode): Failure => failure(code, extractErrorMessage(error, ''));

/**
 * One thunk per command. Outside the desktop it settles at once with `browserAnswer`; inside it
 * answers the command's result (or nothing when `dropAnswer`) and rejects with a failure.
 */
function commandThunk<Arg, Result>(
  type: string,
  command: string,
  code: FailureCode,
  toArgs: (arg: Arg) => Record<string, unknown> | undefined,
) {
  return createAsyncThunk<Result | null, Arg, RejectText>(type, async (arg, { rejectWithValue }) => {
    if (!isDesktopRuntime()) return null;
    try {
      const args = toArgs(arg);
      return await (args === undefined ? desktopInvoke<Result>(command) : desktopInvoke<Result>(command, args));
    } catch (error) {
      return rejectWithValue(commandFailure(error, code));
    }
  });
}

function writeThunk<Arg extends Record<string, unknown>>(type: string, command: string, code: FailureCode) {
  return createAsyncThunk<void, Arg, RejectText>(type, async (arg, { rejectWithValue }) => {
    if (!isDesktopRuntime()) return;
    try {
      await desktopInvoke(command, arg);
    } catch (error) {
      return rejectWithValue(commandFailure(error, code));
    }
  });
}

export const initAccountDb = commandThunk<string, AccountDbStatus>(
  'localDb/initAccountDb',
  DESKTOP_COMMANDS.initAccountDb,
  'initLocalDbFailed',
  (accountId) => ({ accountId }),
);

export const getLocalBootstrapStatus = commandThunk<string, LocalBootstrapStatus>(
  'localDb/getLocalBootstrapStatus',
  DESKTOP_COMMANDS.getLocalBootstrapStatus,
  'bootstrapStatusFailed',
  (accountId) => ({ accountId }),
);

/**
 * How many items the local store keeps for an account, whether or not it is signed in (the
 * library tells a user whose session ended that their papers are still here). 0 outside the
 * desktop, for an account this machine has no store for, and when the store cannot say.
 */
export async function countKeptLocalItems(accountId: string): Promise<number> {
  if (!isDesktopRuntime()) return 0;
  try {
    const status = await desktopInvoke<LocalBootstrapStatus>(DESKTOP_COMMANDS.getLocalBootstrapStatus, { accountId });
    return typeof status?.itemCount === 'number' ? status.itemCount : 0;
  } catch {
    return 0;
  }
}

export const probeZoteroAvailability = commandThunk<void, ZoteroAvailability>(
  'localDb/probeZoteroAvailability',
  DESKTOP_COMMANDS.probeZoteroAvailability,
  'zoteroCheckFailed',
  () => undefined,
);

export interface GetLocalItemsArgs {
  accountId: string;
  libraryId: string;
  page: number;
  pageSize: number;
}

export const getLocalItems = commandThunk<GetLocalItemsArgs, LocalItemsPage>(
  'localDb/getLocalItems',
  DESKTOP_COMMANDS.getLocalItems,
  'localItemsFailed',
  (arg) => arg as unknown as Record<string, unknown>,
);

export interface ListLocalItemsArgs {
  accountId: string;
  libraryId: string;
  offset: number;
  limit: number;
  sortBy?: string;
  sortOrder?: string;
  keyword?: string;
}

export const listLocalItems = commandThunk<ListLocalItemsArgs, LocalListingPage>(
  'localDb/listLocalItems',
  DESKTOP_COMMANDS.listLocalItems,
  'localItemsFailed',
  (arg) => arg as unknown as Record<string, unknown>,
);

export const upsertLocalLibraries = writeThunk<{ accountId: string; records: LocalLibraryRecord[] }>(
  'localDb/upsertLocalLibraries',
  DESKTOP_COMMANDS.upsertLocalLibraries,
  'writeLocalLibrariesFailed',
);

/** Items, and optionally their libraries' rows, written in one transaction (the libraries first). */
export const upsertLocalItems = writeThunk<{ accountId: string; records: LocalItemRecord[]; libraries?: LocalLibraryRecord[] }>(
  'localDb/upsertLocalItems',
  DESKTOP_COMMANDS.upsertLocalItems,
  'writeLocalItemsFailed',
);

export interface ImportZoteroArgs {
  accountId: string;
  targetLibraryId: string;
  targetLibraryName: string;
  zoteroDbPath?: string | null;
}

export const importZoteroSqlite = commandThunk<ImportZoteroArgs, ZoteroImportResult>(
  'localDb/importZoteroSqlite',
  DESKTOP_COMMANDS.importZoteroSqlite,
  'zoteroImportFailed',
  ({ accountId, targetLibraryId, targetLibraryName, zoteroDbPath }) => ({
    accountId,
    targetLibraryId,
    targetLibraryName,
    zoteroDbPath: zoteroDbPath ?? null,
  }),
);

export const getLocalItemDetail = commandThunk<{ accountId: string; itemOrFileId: string }, LocalItemDetail>(
  'localDb/getLocalItemDetail',
  DESKTOP_COMMANDS.getLocalItemDetail,
  'localItemDetailFailed',
  ({ accountId, itemOrFileId }) => ({ accountId, itemOrFileId }),
);

export const markLocalItemsDeleted = writeThunk<{ accountId: string; itemOrFileIds: string[] }>(
  'localDb/markLocalItemsDeleted',
  DESKTOP_COMMANDS.markLocalItemsDeleted,
  'deleteLocalItemsFailed',
);

export const localDbSlice = createSlice({
  name: 'localDb',
  initialState: createInitialState,
  reducers: {
    resetLocalDbState: () => createInitialState(),
  },
  extraReducers: (builder) => {
    builder
      .addCase(initAccountDb.pending, (state) => {
        state.initLoading = true;
        state.initialized = false;
        state.initPayload = null;
        state.bootstrapStatus = null;
        state.error = null;
      })
      .addCase(initAccountDb.fulfilled, (state, action) => {
        state.initLoading = false;
        state.initialized = action.payload !== null && action.payload !== undefined;
        state.initPayload = action.payload ?? null;
      })
      .addCase(initAccountDb.rejected, (state, action) => {
        state.initLoading = false;
        state.initialized = false;
        state.error = action.payload ?? failure('initLocalDbFailed');
      })
      .addCase(getLocalBootstrapStatus.pending, (state) => {
        state.statusLoading = true;
        state.error = null;
      })
      .addCase(getLocalBootstrapStatus.fulfilled, (state, action) => {
        state.statusLoading = false;
        state.bootstrapStatus = action.payload ?? null;
      })
      .addCase(getLocalBootstrapStatus.rejected, (state, action) => {
        state.statusLoading = false;
        state.error = action.payload ?? failure('bootstrapStatusFailed');
      })
      .addCase(probeZoteroAvailability.pending, (state) => {
        state.zoteroAvailabilityLoading = true;
        state.error = null;
      })
      .addCase(probeZoteroAvailability.fulfilled, (state, action) => {
        state.zoteroAvailabilityLoading = false;
        state.zoteroAvailability = action.payload ?? null;
      })
      .addCase(probeZoteroAvailability.rejected, (state, action) => {
        state.zoteroAvailabilityLoading = false;
        state.zoteroAvailability = null;
        state.error = action.payload ?? failure('zoteroCheckFailed');
      });
  },
});

export interface WithLocalDb {
  localDb: LocalDbState;
}

const slice = (state: WithLocalDb) => state.localDb;

export const localDbSelectors = {
  getInitialized: (state: WithLocalDb) => slice(state).initialized,
  getInitPayload: (state: WithLocalDb) => slice(state).initPayload,
  getBootstrapStatus: (state: WithLocalDb) => slice(state).bootstrapStatus,
  getInitializedForAccount: (state: WithLocalDb, accountId: string | null | undefined) =>
    !!accountId && slice(state).initialized && slice(state).initPayload?.accountId === accountId,
  getBootstrapStatusForAccount: (state: WithLocalDb, accountId: string | null | undefined) => {
    const status = slice(state).bootstrapStatus;
    return accountId && status && status.accountId === accountId ? status : null;
  },
  getZoteroAvailability: (state: WithLocalDb) => slice(state).zoteroAvailability,
  getShowImportZotero: (state: WithLocalDb) => !!slice(state).zoteroAvailability?.isAvailable,
  getInitLoading: (state: WithLocalDb) => slice(state).initLoading,
  getStatusLoading: (state: WithLocalDb) => slice(state).statusLoading,
  getZoteroAvailabilityLoading: (state: WithLocalDb) => slice(state).zoteroAvailabilityLoading,
  getLoading: (state: WithLocalDb) =>
    slice(state).initLoading || slice(state).statusLoading || slice(state).zoteroAvailabilityLoading,
  getError: (state: WithLocalDb) => slice(state).error,
};

export const { resetLocalDbState } = localDbSlice.actions;
export const localDbReducer = localDbSlice.reducer;

export const localDbThunks = {
  initAccountDb,
  getLocalBootstrapStatus,
  probeZoteroAvailability,
  getLocalItems,
  listLocalItems,
  upsertLocalLibraries,
  upsertLocalItems,
  importZoteroSqlite,
  getLocalItemDetail,
  markLocalItemsDeleted,
};
