import '../../i18n';
import { configure, act, renderHook } from '@testing-library/react';
import { message } from 'antd';
import type { ReactNode } from 'react';
import { Provider } from 'react-redux';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { useServiceFixtures } from '../../test/service';
import { answerWith, DEEP_SESSION as S } from '../../test/namedFixtures';
import { setLocation } from '../../features/route';
import { useShareSearchSession } from '../../features/shared';
import { chatActions } from '../chat';
import * as signIn from '../user/signIn';
import { resolveSessionId, sessionSelectors } from './sessionSelectors';
import { createChat, editSession, fetchSessions, sessionActions } from './sessionSlice';
import { userActions } from '../user';

// Rendering the component kit is slow on a busy machine: generous limits, no speed claims.
configure({ asyncUtilTimeout: 10_000 });

const service = useServiceFixtures();

afterEach(() => vi.restoreAllMocks());

const ids = { chat_session_id: 'chat-1', search_session_id: 'search-1', pdf_session_id: 'pdf-1', shared_session_id: 'share-1' };

describe('resolveSessionId', () => {
  it.each([
    ['/app/survey/x', 'search-1'],
    ['/app/library/survey', 'search-1'],
    ['/app/chat/1', 'chat-1'],
    ['/chat', 'chat-1'],
    ['/app/scholar-qa/abc', 'chat-1'],
    ['/app/scholar-qa', null],
    ['/app/shared/abc', 'share-1'],
    ['/pdf/1', 'pdf-1'],
    ['/survey', 'search-1'],
    ['/surveys', null],
    ['/app/agent/1', 'search-1'],
    ['/app/agent-share/1', 'search-1'],
    ['/app/library', null],
    [undefined, null],
  ])('%s -> %s', (path, expected) => {
    expect(resolveSessionId(path, ids)).toBe(expected);
  });

  it('search pages answer a UUID: unchanged, decoded from the short form, or all zeros when unset', () => {
    expect(resolveSessionId('/app/search/x', { ...ids, search_session_id: S })).toBe(S);
    expect(resolveSessionId('/app/search/x', { ...ids, search_session_id: '2EQnbKx1tvWYCcNcNC7oBq' })).toMatch(/^[0-9a-f-]{36}$/);
    expect(resolveSessionId('/app/search', { ...ids, search_session_id: null })).toBe('00000000-0000-0000-0000-000000000000');
  });
});

describe('session lists', () => {
  it('on "/app/search" without a session: zero id, no session, not the owner', () => {
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname: '/app/search' }));
    const state = store.getState();
    expect(sessionSelectors.currentSessionId(state)).toBe('00000000-0000-0000-0000-000000000000');
    expect(sessionSelectors.currentSession(state)).toBeNull();
    expect(sessionSelectors.isOwner(state)).toBe(false);
  });

  it('asks quick lists with "fusion_search" too, and keeps the rename apart from the title', async () => {
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname: `/app/search/${S}` }));
    store.dispatch(sessionActions.setSearchSessionId(S));
    await store.dispatch(fetchSessions({ category: ['quick_search'] }));
    expect(JSON.parse(service.lastRequest().body)).toEqual({ category: ['quick_search', 'fusion_search'], page_size: 2000 });
    expect(store.getState().session).toMatchObject({ searchStatus: 'success' });
    expect(sessionSelectors.sessionType(store.getState())).toBe('search');
    await store.dispatch(editSession({ sessionId: S, title: 'renamed' }));
    expect(store.getState().session.searchSessions?.[0]).toMatchObject({ name: 'renamed', title: 'graph neural networks for molecules' });
    expect(sessionSelectors.sessionTitle(store.getState())).toBe('graph neural networks for molecules');
    expect(sessionSelectors.isOwner(store.getState())).toBe(true);
  });

  it('the library review list also replaces the search list (the category decides); chat lists fill the chat list', async () => {
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    answerWith(service, 'kb/chat/sessions/list', 'library-sessions-list');
    const { store } = createAppStore();
    await store.dispatch(fetchSessions({ category: ['search'] }));
    const before = store.getState().session.searchSessions;
    const libraryAnswer = await store.dispatch(fetchSessions({ category: ['survey'], isLibraryChat: true }));
    expect(store.getState().session.searchSessions).not.toBe(before);
    expect(store.getState().session.searchSessions).toEqual((libraryAnswer.payload as { sessionList: unknown[] }).sessionList);
    expect(store.getState().session.searchStatus).toBe('success');
    await store.dispatch(fetchSessions({ category: ['chat'], isLibraryChat: true }));
    expect(store.getState().session.chatSession).toHaveLength(1);
    expect(store.getState().session.chatStatus).toBe('success');
  });

  it('a failed load keeps the list with the status "error"; sign-out empties the slice', async () => {
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    const { store } = createAppStore();
    await store.dispatch(fetchSessions({ category: ['search'] }));
    answerWith(service, 'search/sessions/list', 'search-history-failed');
    await store.dispatch(fetchSessions({ category: ['search'] }));
    expect(store.getState().session).toMatchObject({ searchStatus: 'error', searchSessions: [{ uuid: S }, {}] });
    store.dispatch({ type: 'user/clearUser' });
    expect(store.getState().session).toMatchObject({ searchSessions: null, searchStatus: 'idle', search_session_id: null });
  });

  it('a created search session becomes the open one', async () => {
    answerWith(service, 'search/session/new', 'search-session-new');
    const { store } = createAppStore();
    await store.dispatch(createChat({ category: 'search', title: 't' }));
    expect(store.getState().session.search_session_id).toBe(S);
    answerWith(service, 'search/session/new', 'search-session-new-failed');
    const failed = await store.dispatch(createChat({ category: 'search', title: 't' }));
    expect(failed.payload).toEqual({
      code: 'createSessionFailed',
      message: '{"code":500,"message":"create failed"}',
      serviceMessage: 'create failed',
      status: 500,
      serviceCode: 500,
      notice: expect.any(Number),
    });
    // An answer without the new session's id is a failed create, with no words of its own.
    answerWith(service, 'search/session/new', 'search-session-new-without-id');
    const nameless = await store.dispatch(createChat({ category: 'search', title: 't' }));
    expect(createChat.rejected.match(nameless)).toBe(true);
    expect(nameless.payload).toEqual({ code: 'createSessionFailed' });
    expect(store.getState().session.search_session_id).toBe(S);
  });

  it('the owner mark of a session opened from its history', () => {
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname: `/app/search/${S}` }));
    store.dispatch(sessionActions.setSearchSessionId(S));
    store.dispatch(chatActions.addSearchMetadata({ sessionId: S, is_owner: true }));
    expect(sessionSelectors.isOwner(store.getState())).toBe(true);
    expect(sessionSelectors.sessionType(store.getState())).toBe('search');
  });
});

describe('sharing', () => {
  function mount(signedIn: boolean, open = true) {
    const { store } = createAppStore();
    if (signedIn) store.dispatch(userActions.setUser({ name: 'Ada' }));
    store.dispatch(setLocation({ pathname: open ? `/app/search/${S}` : '/app/search' }));
    if (open) store.dispatch(sessionActions.setSearchSessionId(S));
    const wrapper = ({ children }: { children: ReactNode }) => <Provider store={store}>{children}</Provider>;
    return { store, ...renderHook(() => useShareSearchSession(), { wrapper }) };
  }

  it('two quick clicks send one request; the answer text becomes the share id', async () => {
    answerWith(service, 'search/completion/shared', 'search-share');
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const { result, store } = mount(true);
    let first: Promise<unknown> | undefined;
    await act(async () => {
      first = result.current.handleShareClick();
      void result.current.handleShareClick();
      await first;
    });
    expect(service.requests.filter((r) => r.url.pathname.endsWith('completion/shared'))).toHaveLength(1);
    expect(store.getState().shared).toMatchObject({ shareResult: { shareId: 'share-9f2c' }, shareLoading: false });
  });

  it('signed out: one warning and one sign-in per five seconds, no request', async () => {
    const warning = vi.spyOn(message, 'warning').mockImplementation(() => undefined as never);
    const start = vi.spyOn(signIn, 'signInLogto').mockImplementation(async () => undefined);
    const { result } = mount(false);
    await act(async () => {
      await result.current.handleShareClick();
      await result.current.handleShareClick();
    });
    expect([warning.mock.calls.length, start.mock.calls.length, service.requests.length]).toEqual([1, 1, 0]);
    expect(warning).toHaveBeenCalledWith('Please sign in before sharing');
  });

  it('a failed share shows the retry text and keeps the error', async () => {
    answerWith(service, 'search/completion/shared', 'search-history-failed');
    const error = vi.spyOn(message, 'error').mockImplementation(() => undefined as never);
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const { result, store } = mount(true);
    await act(async () => {
      await result.current.handleShareClick();
    });
    expect(error).toHaveBeenCalledWith('Share failed, please try again later');
    expect(store.getState().shared.shareError).toEqual({
      code: 'shareSessionFailed',
      message: '{"code":500,"message":"history unavailable"}',
      serviceMessage: 'history unavailable',
      status: 500,
      serviceCode: 500,
      notice: expect.any(Number),
    });
  });

  it('on "/app/search" with no session open: the no-session text and no request', async () => {
    const error = vi.spyOn(message, 'error').mockImplementation(() => undefined as never);
    const { result } = mount(true, false);
    await act(async () => {
      await result.current.handleShareClick();
    });
    expect(error).toHaveBeenCalledWith('No valid session, unable to share');
    expect(service.requests.filter((r) => r.url.pathname.endsWith('completion/shared'))).toHaveLength(0);
  });
});
