// The small pieces of the search screens: the one-row box, the analytics of the boxes, the stop
// request, and the bodies of the tracking and promotion requests.
import '../../i18n';

import { fireEvent, render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { Provider } from 'react-redux';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { useServiceFixtures } from '../../test/service';
import { setLocation } from '../route';
import { sessionActions } from '../../entities/session';
import { chatActions } from '../../entities/chat';
import { captureEvent } from './analytics';
import { useSearchAnalytics } from './hooks/useSearchAnalytics';
import { closeSessionAdvertisement, matchAdvertisement, postDeepInteractionTrack, postSearchTrack } from './searchThunks';
import { stopSearch } from './stopSearch';
import { SearchInput } from './views/SearchInput';

vi.mock('./analytics', () => ({ captureEvent: vi.fn() }));

const service = useServiceFixtures();
const S = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';

beforeEach(() => vi.mocked(captureEvent).mockClear());
afterEach(() => StorageTTL.remove(STORAGE_KEYS.SEARCH_CATEGORY));

describe('SearchInput', () => {
  it.each([
    // typed, key, shift, expected onEnter calls
    ['  graph nets  ', 'Enter', false, [['graph nets']]],
    ['   ', 'Enter', false, []],
    ['graph nets', 'Enter', true, []],
    ['graph nets', 'a', false, []],
  ])('%j + %s (shift %s) -> onEnter %j', (typed, key, shiftKey, calls) => {
    const onEnter = vi.fn();
    render(<SearchInput onEnter={onEnter} />);
    const box = screen.getByRole('textbox');
    fireEvent.change(box, { target: { value: typed } });
    fireEvent.keyDown(box, { key, shiftKey });
    expect(onEnter.mock.calls).toEqual(calls);
  });

  it.each([
    ['', true, [], false],
    ['', false, [['']], true],
    [' q ', true, [['q']], true],
  ])('send with %j (can disable %s) -> onSend %j, active %s', (typed, canDisable, calls, active) => {
    const onSend = vi.fn();
    render(<SearchInput onSend={onSend} canDisable={canDisable} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: typed } });
    const send = screen.getByRole('button', { name: 'Search' });
    fireEvent.click(send);
    expect(onSend.mock.calls).toEqual(calls);
    expect(send.classList.contains('is-active')).toBe(active);
  });
});

describe('useSearchAnalytics', () => {
  const hook = () => {
    const { store } = createAppStore();
    const wrapper = ({ children }: { children: ReactNode }) => <Provider store={store}>{children}</Provider>;
    return { store, ...renderHook(() => useSearchAnalytics(), { wrapper }) };
  };

  it('names the search type by the stored category and sends a completed term once', () => {
    const { result } = hook();
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'search');
    result.current.captureInputStarted(true, '/app/search');
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'quick_search');
    for (const text of ['  nets ', 'nets', '', '   ', 'trees']) result.current.captureInputCompleted(text, false);
    expect(vi.mocked(captureEvent).mock.calls).toEqual([
      ['search_input_started', { is_logged_in: true, type: 'Deep', pathname: '/app/search' }],
      ['search_input_completed', { term: 'nets', is_logged_in: false, type: 'Quick', pathname: window.location.pathname }],
      ['search_input_completed', { term: 'trees', is_logged_in: false, type: 'Quick', pathname: window.location.pathname }],
    ]);
  });

  it('a started search carries the round count, and the session and sign-in only when known', () => {
    const { result } = hook();
    result.current.captureSearchStarted({ term: 'nets', trigger: 'enter', pathname: '/app/search' });
    result.current.captureSearchStarted({ term: 'nets', trigger: 'button', pathname: '/p', sessionId: S, isLoggedIn: false });
    expect(vi.mocked(captureEvent).mock.calls).toEqual([
      ['search_started', { term: 'nets', trigger: 'enter', pathname: '/app/search', round: 0 }],
      ['search_started', { term: 'nets', trigger: 'button', pathname: '/p', round: 0, search_session_id: S, is_logged_in: false }],
    ]);
  });
});

describe('requests', () => {
  it('stop asks the service to end the current round by its root run id', async () => {
    service.answerWithFixture('search-completion-break');
    const { store } = createAppStore();
    store.dispatch(setLocation({ pathname: `/app/search/${S}` } as never));
    store.dispatch(sessionActions.setSearchSessionId(S));
    store.dispatch(
      chatActions.addMessage({
        data: JSON.stringify({ event: 'onAgentStart', name: 'mx_agent', run_id: 'root-7', session_uuid: S, data: { action: 'q' }, metadata: {} }),
      }),
    );
    await stopSearch(store.getState());
    expect(JSON.parse(service.lastRequest().body)).toEqual({ chat_id: 'root-7' });
  });

  it('tracking and promotion bodies', async () => {
    service.answerWithFixture('track-accepted');
    service.answerWithFixture('ad-match');
    service.answerWithFixture('ad-session-close');
    const { store } = createAppStore();
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'search');
    const end = { event: 'onAgentEnd', name: 'agent', run_id: 'ver-1', session_uuid: S, data: { action: 'Paper A' }, metadata: {} };
    await store.dispatch(postDeepInteractionTrack({ end, action_type: 'click_title', idx: 2, start: Date.now(), path: '/app/search' }));
    await store.dispatch(postSearchTrack({ uuid: S, query: 'nets', searchType: 'research' }));
    await store.dispatch(matchAdvertisement({ sessionId: S, query: 'nets' }));
    await store.dispatch(closeSessionAdvertisement({ sessionId: S }));
    await vi.waitFor(() => expect(service.requests).toHaveLength(4), { timeout: 15_000 });
    const bodies = Object.fromEntries(service.requests.map((r) => [`${r.url.pathname}#${service.requests.indexOf(r)}`, JSON.parse(r.body)]));
    const [deep, search, match, close] = Object.values(bodies);
    expect(deep).toMatchObject({
      request_id: S,
      action_type: 'click_title',
      target: { type: 'document', doc_id: 'ver-1', rank: 2, title: 'Paper A' },
      action_details: { export_format: '' },
      location: { page: '/app/search' },
    });
    expect(typeof deep.action_details.dwell_time_ms).toBe('number');
    expect(search).toEqual({ request_id: S, action_type: 'search', query: { raw_query: 'nets', query_features: { intent_classification: 'research' } } });
    expect(match).toEqual({ sessionId: S, query: 'nets' });
    expect(close).toEqual({ sessionId: S });
  });
});
