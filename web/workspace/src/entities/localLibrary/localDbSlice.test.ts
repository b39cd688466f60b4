import { afterEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import {
  ROOT_LIBRARY_SCOPE,
  extractErrorMessage,
  getLocalBootstrapStatus,
  initAccountDb,
  localDbSelectors,
  localDbThunks,
  probeZoteroAvailability,
  resetLocalDbState,
} from './localDbSlice';

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

type Dispatchable = (arg: never) => unknown;

// Each thunk: its argument, the command and argument object it sends, whether the answer is kept,
// and its failure code.
const THUNKS: [keyof typeof localDbThunks, unknown, string, unknown, boolean, string][] = [
  ['initAccountDb', 'u1', 'init_account_db', { accountId: 'u1' }, true, 'initLocalDbFailed'],
  ['getLocalBootstrapStatus', 'u1', 'get_local_bootstrap_status', { accountId: 'u1' }, true, 'bootstrapStatusFailed'],
  ['probeZoteroAvailability', undefined, 'probe_zotero_availability', undefined, true, 'zoteroCheckFailed'],
  [
    'getLocalItems',
    { accountId: 'u1', libraryId: ROOT_LIBRARY_SCOPE, page: 1, pageSize: 100 },
    'get_local_items',
    { accountId: 'u1', libraryId: '__root__', page: 1, pageSize: 100 },
    true,
    'localItemsFailed',
  ],
  [
    'listLocalItems',
    { accountId: 'u1', libraryId: '__root__', offset: 100, limit: 100, sortBy: 'title', sortOrder: 'asc', keyword: 'go' },
    'list_local_items',
    { accountId: 'u1', libraryId: '__root__', offset: 100, limit: 100, sortBy: 'title', sortOrder: 'asc', keyword: 'go' },
    true,
    'localItemsFailed',
  ],
  ['upsertLocalLibraries', { accountId: '', records: [] }, 'upsert_local_libraries', { accountId: '', records: [] }, false, 'writeLocalLibrariesFailed'],
  ['upsertLocalItems', { accountId: 'u1', records: [] }, 'upsert_local_items', { accountId: 'u1', records: [] }, false, 'writeLocalItemsFailed'],
  [
    'mirrorLocalScope',
    { accountId: 'u1', libraryId: 'col-1', records: [], since: 7, complete: true },
    'mirror_local_scope',
    { accountId: 'u1', libraryId: 'col-1', records: [], since: 7, complete: true },
    true,
    'writeLocalItemsFailed',
  ],
  [
    'importZoteroSqlite',
    { accountId: 'u1', targetLibraryId: '__root__', targetLibraryName: 'My Library' },
    'import_zotero_sqlite',
    { accountId: 'u1', targetLibraryId: '__root__', targetLibraryName: 'My Library', zoteroDbPath: null },
    true,
    'zoteroImportFailed',
  ],
  [
    'getLocalItemDetail',
    { accountId: 'u1', itemOrFileId: 'zotero:1:AB' },
    'get_local_item_detail',
    { accountId: 'u1', itemOrFileId: 'zotero:1:AB' },
    true,
    'localItemDetailFailed',
  ],
  [
    'markLocalItemsDeleted',
    { accountId: 'u1', itemOrFileIds: ['a'] },
    'mark_local_items_deleted',
    { accountId: 'u1', itemOrFileIds: ['a'] },
    false,
    'deleteLocalItemsFailed',
  ],
];

const dispatchThunk = (store: ReturnType<typeof createAppStore>['store'], name: keyof typeof localDbThunks, arg: unknown) =>
  store.dispatch((localDbThunks[name] as unknown as Dispatchable)(arg as never) as never) as unknown as Promise<{
    type: string;
    payload: unknown;
  }>;

describe('the local-database thunks', () => {
  it.each(THUNKS)('%s in a browser settles without a call', async (name, arg, _c, _a, keeps) => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const { store } = createAppStore();
    const action = await dispatchThunk(store, name, arg);
    expect(action.type.endsWith('/fulfilled')).toBe(true);
    expect(action.payload).toBe(keeps ? null : undefined);
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it.each(THUNKS)('%s on the desktop calls its command', async (name, arg, command, args, keeps) => {
    const { invoke } = installFakeBridge(() => ({ accountId: 'u1', answer: command }));
    const { store } = createAppStore();
    const action = await dispatchThunk(store, name, arg);
    expect(invoke.mock.calls).toEqual([[command, args]]);
    expect(action.payload).toEqual(keeps ? { accountId: 'u1', answer: command } : undefined);
  });

  const REJECTIONS: [string, unknown, string | null][] = [
    ['a text', 'database is locked', 'database is locked'],
    ['a text padded with blanks', ' x ', ' x '],
    ['an error', new Error('no such table: items'), 'no such table: items'],
    ['an object with a message', { message: 'busy', code: 5 }, 'busy'],
    ['an object with only a code', { code: 5 }, '{"code":5}'],
    ['an empty error', new Error(''), null],
    ['undefined', undefined, null],
  ];

  it.each(THUNKS.flatMap((thunk) => REJECTIONS.map((rejection) => [...thunk, ...rejection] as const)))(
    '%s rejects with its code and the text of %s',
    async (name, arg, _c, _a, _k, code, _form, reason, text) => {
      installFakeBridge(() => {
        throw reason;
      });
      const { store } = createAppStore();
      const action = await dispatchThunk(store, name, arg);
      expect(action.type.endsWith('/rejected')).toBe(true);
      expect(action.payload).toEqual(text === null ? { code } : { code, message: text });
    },
  );

  it('a missing invoke function rejects with its own message', async () => {
    window.isTessarkaDesktop = true;
    const { store } = createAppStore();
    await expect(store.dispatch(initAccountDb('u1')).unwrap()).rejects.toEqual({
      code: 'initLocalDbFailed',
      message: 'Desktop invoke interface is not available',
    });
  });
});

describe('extractErrorMessage', () => {
  it.each([
    ['two blanks', '  ', '"  "'],
    ['an empty text', '', '""'],
    ['an empty error', new Error(''), 'fallback'],
    ['undefined', undefined, 'fallback'],
    ['null', null, 'null'],
    ['an object with a numeric code', { code: 7 }, '{"code":7}'],
    ['a blank message', { message: '   ', code: 1 }, '{"message":"   ","code":1}'],
    ['a message kept untrimmed', { message: ' m ' }, ' m '],
    ['a cycle', (() => { const o: Record<string, unknown> = {}; o.self = o; return o; })(), 'fallback'],
  ])('%s', (_name, value, text) => {
    expect(extractErrorMessage(value, 'fallback')).toBe(text);
  });
});

describe('the local-database slice', () => {
  const status = { accountId: 'u1', initialSyncCompleted: true };

  it('a pending init clears the account records; a rejected status keeps the previous one', async () => {
    let failStatus = false;
    installFakeBridge((name) => {
      if (name === 'init_account_db') return { accountId: 'u1', initialized: true };
      if (failStatus) throw 'disk I/O error';
      return status;
    });
    const { store } = createAppStore();
    await store.dispatch(initAccountDb('u1'));
    await store.dispatch(getLocalBootstrapStatus('u1'));
    const state = () => store.getState();
    expect(localDbSelectors.getInitializedForAccount(state(), 'u1')).toBe(true);
    expect(localDbSelectors.getInitializedForAccount(state(), 'u2')).toBe(false);
    expect(localDbSelectors.getBootstrapStatusForAccount(state(), 'u1')).toEqual(status);
    expect(localDbSelectors.getBootstrapStatusForAccount(state(), '')).toBeNull();
    expect(localDbSelectors.getBootstrapStatusForAccount(state(), 'u2')).toBeNull();
    failStatus = true;
    await store.dispatch(getLocalBootstrapStatus('u1'));
    expect(state().localDb).toMatchObject({
      bootstrapStatus: status,
      error: { code: 'bootstrapStatusFailed', message: 'disk I/O error' },
      statusLoading: false,
    });
    const pending = store.dispatch(initAccountDb('u1'));
    expect(state().localDb).toMatchObject({ initLoading: true, initialized: false, initPayload: null, bootstrapStatus: null, error: null });
    expect(localDbSelectors.getLoading(state())).toBe(true);
    await pending;
  });

  it('a browser init leaves the account unset', async () => {
    const { store } = createAppStore();
    await store.dispatch(initAccountDb('u1'));
    expect(store.getState().localDb.initialized).toBe(false);
    expect(localDbSelectors.getBootstrapStatusForAccount(store.getState(), 'u1')).toBeNull();
  });

  it('a probe answering unavailable is stored and hides the import entry', async () => {
    installFakeBridge(() => ({ isAvailable: false, isRunning: false, hasDatabase: false }));
    StorageTTL.set(STORAGE_KEYS.ZOTERO_AVAILABILITY, { isAvailable: true });
    const { store } = createAppStore();
    expect(localDbSelectors.getShowImportZotero(store.getState())).toBe(true);
    await store.dispatch(probeZoteroAvailability());
    expect(localDbSelectors.getShowImportZotero(store.getState())).toBe(false);
    expect(StorageTTL.get(STORAGE_KEYS.ZOTERO_AVAILABILITY)).toEqual({ isAvailable: false, isRunning: false, hasDatabase: false });
  });

  it('a reset during a probe clears its loading flag, and the late answer still lands', async () => {
    let answer: (value: unknown) => void = () => undefined;
    installFakeBridge(() => new Promise((resolve) => (answer = resolve)));
    const { store } = createAppStore();
    const probe = store.dispatch(probeZoteroAvailability());
    expect(store.getState().localDb.zoteroAvailabilityLoading).toBe(true);
    store.dispatch(resetLocalDbState());
    expect(store.getState().localDb.zoteroAvailabilityLoading).toBe(false);
    answer({ isAvailable: true });
    await probe;
    expect(store.getState().localDb.zoteroAvailability).toEqual({ isAvailable: true });
    expect(StorageTTL.get(STORAGE_KEYS.ZOTERO_AVAILABILITY)).toEqual({ isAvailable: true });
  });
});
