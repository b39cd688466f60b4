import type { UnknownAction } from '@reduxjs/toolkit';
import { describe, expect, it } from 'vitest';

import { LOCAL_TRASH_STORAGE_KEY, probeZoteroAvailability, trashActions } from '../entities/localLibrary';
import { quickSearchActions } from '../entities/quickSearch';
import { NO_STORED_USER, createVisitor, refreshToken, restoreUserFromJWT, userActions } from '../entities/user';
import { STORAGE_KEYS, StorageTTL, getCookie } from '@tessarka/common/storage';
import { createAppStore } from './createAppStore';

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
