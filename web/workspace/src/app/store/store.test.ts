import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals, installFakeBridge } from '@tessarka/common/desktop/testing';
import { checkModerationText, isTextRefusedByModeration, splitForModeration } from '../../features/common/commonThunks';
import {
  getLocalBootstrapStatus,
  initAccountDb,
  probeZoteroAvailability,
  resetLocalDbState,
  extractErrorMessage,
} from '../../entities/localLibrary';
import { createQuickSearchInitialState } from '../../entities/quickSearch';
import { clearLocation, setLocation } from '../../features/route/routeSlice';
import { sessionActions } from '../../entities/session';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from './createAppStore';
import { reducers, store, thunks } from '.';

afterEach(() => {
  vi.restoreAllMocks();
  removeDesktopGlobals();
});

const ROOT_KEYS = [
  'user', 'chat', 'pendingRuns', 'scholarChat', 'route', 'session', 'shared', 'tasks', 'feeds', 'library', 'localDb',
  'kDocs', 'quickSearch', 'quickRead', 'collection', 'libraryChat', 'survey', 'surveyChat', 'librarySurvey',
  'projects', 'trash', 'aiFeeds',
];

describe('the store', () => {
  it('has the 22 root keys of the reducer map', () => {
    expect(Object.keys(reducers)).toEqual(ROOT_KEYS);
    expect(Object.keys(store.getState())).toEqual(ROOT_KEYS);
  });

  it('keeps the router location', () => {
    const { store: s } = createAppStore();
    s.dispatch(setLocation({ pathname: '/app/search', search: '?q=1' }));
    expect(s.getState().route.location.pathname).toBe('/app/search');
    s.dispatch(clearLocation());
    expect(s.getState().route.location).toEqual({});
  });

  it('keeps nothing of the session slice, so a reload starts it afresh', () => {
    const first = createAppStore();
    first.store.dispatch(sessionActions.setSearchSessionId('5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90'));
    expect(first.store.getState().session.search_session_id).toBe('5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90');
    const second = createAppStore();
    expect(second.store.getState().session).toMatchObject({ searchSessions: null, searchStatus: 'idle' });
    expect(second.store.getState().session.search_session_id).toBeNull();
    expect(window.localStorage.getItem('persist:session')).toBeNull();
  });

  it('the registry offers the groups by name', () => {
    expect(Object.keys(thunks)).toEqual(['user', 'session', 'localDb']);
    expect(Object.keys(thunks.localDb)).toEqual([
      'initAccountDb',
      'getLocalBootstrapStatus',
      'probeZoteroAvailability',
      'getLocalItems',
      'listLocalItems',
      'upsertLocalLibraries',
      'upsertLocalItems',
      'mirrorLocalScope',
      'importZoteroSqlite',
      'getLocalItemDetail',
      'markLocalItemsDeleted',
    ]);
  });

  it('the quick-search slice starts from the stored choices', () => {
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'quick_search');
    expect(createQuickSearchInitialState()).toMatchObject({ searchCategory: 'quick_search', searchLayout: 'list' });
  });
});

describe('moderation', () => {
  const answer = (risk: string) =>
    new Response(JSON.stringify({ success: true, data: { Data: { RiskLevel: risk } } }), { status: 200 });

  it('a 1,200-character text goes in three pieces at once', () => {
    expect(splitForModeration(`  ${'x'.repeat(1200)}  `).map((p) => p.length)).toEqual([599, 599, 2]);
    expect(splitForModeration('😀'.repeat(600)).map((p) => Array.from(p).length)).toEqual([599, 1]);
    expect(splitForModeration('   ')).toEqual([]);
  });

  it.each([
    ['every piece low', ['low', 'low', 'low'], false],
    ['one piece high', ['low', 'high', 'low'], true],
    ['a failed check counts as passed', ['low', 'fail', 'low'], false],
  ])('%s', async (_name, risks, refused) => {
    let call = 0;
    const fetchSpy = vi.spyOn(globalThis, 'fetch').mockImplementation(async () => {
      const risk = risks[call++];
      return risk === 'fail' ? new Response('', { status: 500 }) : answer(risk);
    });
    const { store: s } = createAppStore();
    await expect(isTextRefusedByModeration(s.dispatch, 'y'.repeat(1200))).resolves.toBe(refused);
    expect(fetchSpy).toHaveBeenCalledTimes(3);
  });

  it('rejects with the error message, or its own text for a thrown non-error', async () => {
    const { store: s } = createAppStore();
    vi.spyOn(globalThis, 'fetch').mockResolvedValueOnce(
      new Response(JSON.stringify({ success: false, message: 'busy' }), { status: 200 }),
    );
    await expect(s.dispatch(checkModerationText({ content: 'a' })).unwrap()).rejects.toEqual({ code: 'moderationFailed', message: 'busy' });
    vi.spyOn(globalThis, 'fetch').mockRejectedValueOnce('offline');
    await expect(s.dispatch(checkModerationText({ content: 'a' })).unwrap()).rejects.toEqual({ code: 'moderationFailed' });
  });
});

describe('the local-database slice', () => {
  it('outside the desktop answers null without a call', async () => {
    const { store: s } = createAppStore();
    await expect(s.dispatch(initAccountDb('u1')).unwrap()).resolves.toBeNull();
    await expect(s.dispatch(probeZoteroAvailability()).unwrap()).resolves.toBeNull();
    expect(s.getState().localDb.initialized).toBe(false);
  });

  it('records the account database status and the bootstrap status', async () => {
    const { invoke } = installFakeBridge((name) => ({ command: name }));
    const { store: s } = createAppStore();
    await s.dispatch(initAccountDb('u1'));
    await s.dispatch(getLocalBootstrapStatus('u1'));
    expect(invoke.mock.calls).toEqual([
      ['init_account_db', { accountId: 'u1' }],
      ['get_local_bootstrap_status', { accountId: 'u1' }],
    ]);
    expect(s.getState().localDb).toMatchObject({
      initialized: true,
      initPayload: { command: 'init_account_db' },
      bootstrapStatus: { command: 'get_local_bootstrap_status' },
    });
  });

  it.each([
    ['a text', 'disk full', 'disk full'],
    ['an empty text, in its JSON form', '', '""'],
    ['an error object', new Error('locked'), 'locked'],
    ['a record without message', { kind: 'io' }, '{"kind":"io"}'],
    ['an empty record', {}, null],
  ])('a failure with %s', async (_name, failure, message) => {
    const rejection = message === null ? { code: 'initLocalDbFailed' } : { code: 'initLocalDbFailed', message };
    installFakeBridge(() => {
      throw failure;
    });
    const { store: s } = createAppStore();
    await expect(s.dispatch(initAccountDb('u1')).unwrap()).rejects.toEqual(rejection);
    expect(s.getState().localDb).toMatchObject({ initialized: false, error: rejection });
    expect(extractErrorMessage(failure, 'fallback')).toBe(message ?? 'fallback');
  });

  it('keeps the Zotero probe in storage, drops it on failure, and reads it back on reset', async () => {
    const availability = {
      isRunning: false,
      hasDatabase: true,
      isAvailable: true,
      resolvedDbPath: '/home/u/Zotero/zotero.sqlite',
      lastCheckedAt: '2026-01-01T00:00:00+00:00',
    };
    let fail = false;
    installFakeBridge(() => {
      if (fail) throw new Error('');
      return availability;
    });
    const { store: s } = createAppStore();
    await s.dispatch(probeZoteroAvailability());
    expect(StorageTTL.get(STORAGE_KEYS.ZOTERO_AVAILABILITY)).toEqual(availability);
    expect(StorageTTL.getExpiresAt(STORAGE_KEYS.ZOTERO_AVAILABILITY)).toBeNull();
    s.dispatch(resetLocalDbState());
    expect(s.getState().localDb.zoteroAvailability).toEqual(availability);
    fail = true;
    await expect(s.dispatch(probeZoteroAvailability()).unwrap()).rejects.toEqual({ code: 'zoteroCheckFailed' });
    expect(StorageTTL.get(STORAGE_KEYS.ZOTERO_AVAILABILITY)).toBeNull();
    s.dispatch(resetLocalDbState());
    expect(s.getState().localDb.zoteroAvailability).toBeNull();
  });
});
