import type { UnknownAction } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';

import { LOCAL_TRASH_STORAGE_KEY, probeZoteroAvailability, trashActions } from '../../entities/localLibrary';
import { lastSearchActions, quickSearchActions } from '../../entities/quickSearch';
import { NO_STORED_USER, createVisitor, refreshToken, restoreUserFromJWT, userActions } from '../../entities/user';
import { STORAGE_KEYS, StorageTTL, getCookie } from '@tessarka/common/storage';
import { createAppStore } from './createAppStore';
import {
  AVATAR_CACHE_INDEX_KEY,
  FILE_METADATA_OWNER_KEY,
  IDEA_PROGRESS_CACHE_KEY,
  MORE_MENU_GUIDE_STORAGE_KEY,
  PROVIDER_SESSION_KEYS,
  forgetLastSearch,
  forgetProviderSessionState,
  storeLanguage,
  storeSignInState,
  storedKeyActions,
  writeAvatarCache,
} from '../../store/storedKeys';

const K = STORAGE_KEYS;
const stored = (key: string) => StorageTTL.get(key);

describe('what each action stores', () => {
  // Actions are made after the arrangement: setUser reads the stored user when it is made.
  it.each<[string, () => void, () => UnknownAction, Record<string, unknown>]>([
    [
      'setUser merges into the stored user',
      () => StorageTTL.set(K.USER_DATA, { user_id: 'u', token: 't' }),
      () => userActions.setUser({ email: 'a@example.org' }),
      { [K.USER_DATA]: { user_id: 'u', token: 't', email: 'a@example.org' } },
    ],
    [
      'clearUser removes the session keys',
      () => {
        for (const key of [K.USER_DATA, K.REFRESH_TOKEN, K.LAST_SEARCH, K.DO_NOT_SHOW_NO_LIBRARY_TIP, K.SEARCH_LAYOUT]) StorageTTL.set(key, 'x');
      },
      () => userActions.clearUser(),
      { [K.USER_DATA]: null, [K.REFRESH_TOKEN]: null, [K.LAST_SEARCH]: null, [K.DO_NOT_SHOW_NO_LIBRARY_TIP]: null, [K.SEARCH_LAYOUT]: 'x' },
    ],
    [
      'a refreshed token goes into the stored user',
      () => StorageTTL.set(K.USER_DATA, { user_id: 'u', token: 'old', team_id: 't-7' }),
      () => refreshToken.fulfilled({ id_token: 'new', avatar: 'a.png' }, 'r1', undefined, { user: { user_id: 'gone' } }),
      { [K.USER_DATA]: { user_id: 'u', token: 'new', avatar: 'a.png', team_id: 't-7' } },
    ],
    [
      'a refreshed token whose stored user went away keeps the one it began with',
      () => undefined,
      () => refreshToken.fulfilled({ id_token: 'new' }, 'r1', undefined, { user: { user_id: 'u' } }),
      { [K.USER_DATA]: { user_id: 'u', token: 'new' } },
    ],
    [
      'a stored user whose token has no claims is dropped',
      () => StorageTTL.set(K.USER_DATA, { token: 'nope' }),
      () => restoreUserFromJWT.rejected(null, 'r1', undefined, 'Invalid JWT token'),
      { [K.USER_DATA]: null },
    ],
    [
      'no stored user: nothing is removed',
      () => StorageTTL.set(K.VISITOR, { visitor_id: 'v' }),
      () => restoreUserFromJWT.rejected(null, 'r1', undefined, NO_STORED_USER),
      { [K.VISITOR]: { visitor_id: 'v' } },
    ],
    ['a visitor answer', () => undefined, () => createVisitor.fulfilled({ visitor_id: 'v', api_key: 'k' }, 'r1'), { [K.VISITOR]: { visitor_id: 'v', api_key: 'k' } }],
    ['no visitor answer', () => StorageTTL.set(K.VISITOR, { visitor_id: 'old' }), () => createVisitor.fulfilled(null, 'r1'), { [K.VISITOR]: null }],
    ['the search kind', () => undefined, () => quickSearchActions.setSearchCategory('quick_search'), { [K.SEARCH_CATEGORY]: 'quick_search' }],
    ['the table layout', () => undefined, () => quickSearchActions.setSearchLayout('table'), { [K.SEARCH_LAYOUT]: 'table' }],
    ['any other layout is the list', () => undefined, () => quickSearchActions.setSearchLayout('grid'), { [K.SEARCH_LAYOUT]: 'list' }],
    [
      'a Zotero probe',
      () => undefined,
      () => probeZoteroAvailability.fulfilled({ available: true } as never, 'r1'),
      { [K.ZOTERO_AVAILABILITY]: { available: true } },
    ],
    [
      'a failed Zotero probe',
      () => StorageTTL.set(K.ZOTERO_AVAILABILITY, { available: true }),
      () => probeZoteroAvailability.rejected(null, 'r1'),
      { [K.ZOTERO_AVAILABILITY]: null },
    ],
    [
      'a local deletion, newest first',
      () => StorageTTL.set(LOCAL_TRASH_STORAGE_KEY, { a1: ['i1'], a2: ['j1'] }),
      () => trashActions.addLocalDeleted({ accountId: 'a1', ids: ['i2'] }),
      { [LOCAL_TRASH_STORAGE_KEY]: { a1: ['i2', 'i1'], a2: ['j1'] } },
    ],
    [
      'a restored local item',
      () => StorageTTL.set(LOCAL_TRASH_STORAGE_KEY, { a1: ['i2', 'i1'] }),
      () => trashActions.removeLocalDeleted({ accountId: 'a1', ids: ['i2'] }),
      { [LOCAL_TRASH_STORAGE_KEY]: { a1: ['i1'] } },
    ],
  ])('%s', (_name, arrange, action, expected) => {
    arrange();
    const { store } = createAppStore();
    store.dispatch(action());
    for (const [key, value] of Object.entries(expected)) expect([key, stored(key)]).toEqual([key, value]);
  });

  it.each([
    ['setUser', 'true', userActions.setUser({ user_id: 'u' })],
    ['clearUser', undefined, userActions.clearUser()],
    ['a restored user', 'true', restoreUserFromJWT.fulfilled({ user: { user_id: 'u' } }, 'r1')],
    ['a user that could not be restored', 'false', restoreUserFromJWT.rejected(null, 'r1', undefined, NO_STORED_USER)],
  ])('%s: the sign-in cookie is %j', (_name, cookie, action) => {
    const { store } = createAppStore();
    store.dispatch(action as UnknownAction);
    expect(getCookie('tsrc_user_registered_login')).toBe(cookie);
  });

  it('reducers write nothing: the bare reducer leaves storage alone', async () => {
    const { rootReducer } = await import('./createAppStore');
    rootReducer(undefined, userActions.setUser({ user_id: 'u' }));
    rootReducer(undefined, quickSearchActions.setSearchCategory('search'));
    expect([stored(K.USER_DATA), stored(K.SEARCH_CATEGORY)]).toEqual([null, null]);
  });
});

describe('the stored-key actions', () => {
  const A = storedKeyActions;
  const run = { startTime: 1, endTime: 2, progress: 30 };
  const raw = (key: string) => window.localStorage.getItem(key);
  // Each row: what is stored before, the action, then each key's stored value (`raw` marks a key
  // kept as plain text rather than in the stored-value form).
  it.each<[string, Record<string, unknown>, UnknownAction, Record<string, unknown>, string[]?]>([
    ['a used sign-in state', { [K.OIDC_STATE]: 's' }, A.signInStateUsed(), { [K.OIDC_STATE]: null }],
    ['a completed sign-in drops the visitor', { [K.VISITOR]: { visitor_id: 'v' } }, A.visitorLeft(), { [K.VISITOR]: null }],
    ['the closed no-library tip', {}, A.noLibraryTipClosed(), { [K.DO_NOT_SHOW_NO_LIBRARY_TIP]: true }],
    [
      'an automatic collapse',
      {},
      A.sidebarCollapsed({ collapsed: true, automatic: true }),
      { [K.SIDEBAR_COLLAPSED]: true, [K.SIDEBAR_COLLAPSED_CUSTOM]: null },
    ],
    [
      "the user's own collapse choice",
      { [K.SIDEBAR_COLLAPSED]: true },
      A.sidebarCollapsed({ collapsed: false, automatic: false }),
      { [K.SIDEBAR_COLLAPSED]: true, [K.SIDEBAR_COLLAPSED_CUSTOM]: false },
    ],
    ['a kept search kind', {}, A.searchCategoryKept('quick_search'), { [K.SEARCH_CATEGORY]: 'quick_search' }],
    ['a dropped search kind', { [K.SEARCH_CATEGORY]: 'nonsense' }, A.searchCategoryDropped(), { [K.SEARCH_CATEGORY]: null }],
    ['a handed-over file list', {}, A.fileListHandedOver([{ id: 'f1' }]), { [K.FILE_METADATA]: [{ id: 'f1' }] }],
    ['a details page claims the list', {}, A.fileListClaimed('m1'), { [FILE_METADATA_OWNER_KEY]: 'm1' }],
    [
      'the holding page lets the list go',
      { [K.FILE_METADATA]: [{ id: 'f1' }], [FILE_METADATA_OWNER_KEY]: 'm1' },
      A.fileListReleased('m1'),
      { [K.FILE_METADATA]: null, [FILE_METADATA_OWNER_KEY]: null },
    ],
    [
      'an older page leaves a newer page its list',
      { [K.FILE_METADATA]: [{ id: 'f1' }], [FILE_METADATA_OWNER_KEY]: 'm2' },
      A.fileListReleased('m1'),
      { [K.FILE_METADATA]: [{ id: 'f1' }], [FILE_METADATA_OWNER_KEY]: 'm2' },
    ],
    [
      'hidden columns of the project table',
      {},
      A.hiddenColumnsChosen({ key: K.PROJECT_TABLE_HIDDEN_COLUMNS, columns: ['year'] }),
      { [K.PROJECT_TABLE_HIDDEN_COLUMNS]: ['year'], [K.SEARCH_TABLE_HIDDEN_COLUMNS]: null },
    ],
    ['a forgotten last search', { [K.LAST_SEARCH]: 'rag' }, lastSearchActions.forgotten(), { [K.LAST_SEARCH]: null }],
    ['the typed search text', {}, lastSearchActions.typed('rag'), { [K.LAST_SEARCH]: 'rag' }],
  ])('%s', (_name, before, action, expected) => {
    for (const [key, value] of Object.entries(before)) StorageTTL.set(key, value);
    const { store } = createAppStore();
    store.dispatch(action);
    for (const [key, value] of Object.entries(expected)) expect([key, stored(key)]).toEqual([key, value]);
  });

  it.each<[string, string | null, UnknownAction, string | null]>([
    ['a new run goes in beside the others', JSON.stringify({ w0: run }), A.ideaProgress({ id: 'w1', entry: run }), JSON.stringify({ w0: run, w1: run })],
    ['a finished run is forgotten', JSON.stringify({ w1: run }), A.ideaProgress({ id: 'w1', entry: null }), '{}'],
    ['a broken cache starts afresh', '{broken', A.ideaProgress({ id: 'w1', entry: run }), JSON.stringify({ w1: run })],
    ['the more-menu guide was shown', null, A.moreMenuGuideSeen(), '1'],
  ])('plain text: %s', (_name, before, action, expected) => {
    const key = A.moreMenuGuideSeen.match(action) ? MORE_MENU_GUIDE_STORAGE_KEY : IDEA_PROGRESS_CACHE_KEY;
    if (before !== null) window.localStorage.setItem(key, before);
    const { store } = createAppStore();
    store.dispatch(action);
    expect(raw(key)).toBe(expected);
  });
});

describe('the writes made where no store may exist', () => {
  it('a sign-in state lasts ten minutes', () => {
    storeSignInState('{"csrf":"c"}');
    expect(stored(K.OIDC_STATE)).toBe('{"csrf":"c"}');
    expect(StorageTTL.getTtl(K.OIDC_STATE)).toBeGreaterThan(9 * 60_000);
    expect(StorageTTL.getTtl(K.OIDC_STATE)).toBeLessThanOrEqual(10 * 60_000);
  });

  it.each([
    ['stored, no cookie', {}, 'zh', undefined],
    ['stored and the cookie', { writeCookie: true }, 'zh', 'zh'],
    ['only the cookie', { store: false, writeCookie: true }, null, 'zh'],
  ])('the language: %s', (_name, options, storedLang, cookie) => {
    storeLanguage('zh', options);
    expect([stored(K.LANG), getCookie('tsr_lang')]).toEqual([storedLang, cookie]);
  });

  it('forgetting the last search and the provider script’s session state', () => {
    StorageTTL.set(K.LAST_SEARCH, 'rag');
    for (const key of PROVIDER_SESSION_KEYS) window.sessionStorage.setItem(key, 'x');
    window.sessionStorage.setItem('other', 'y');
    forgetLastSearch();
    forgetProviderSessionState();
    expect([stored(K.LAST_SEARCH), ...PROVIDER_SESSION_KEYS.map((key) => window.sessionStorage.getItem(key)), window.sessionStorage.getItem('other')]).toEqual([
      null,
      null,
      null,
      'y',
    ]);
  });

  it('the avatar cache refuses a reserved key', () => {
    expect(() => writeAvatarCache(K.USER_DATA, 'data:')).toThrow();
    expect(() => writeAvatarCache(AVATAR_CACHE_INDEX_KEY, 'data:')).toThrow();
    expect(window.localStorage.getItem(AVATAR_CACHE_INDEX_KEY)).toBeNull();
  });
});
