import '../../../i18n';

import { configure, act, render, waitFor } from '@testing-library/react';
import { useEffect } from 'react';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../../app/store/createAppStore';
import { useAppDispatch } from '../../../store/hooks';
import { useServiceFixtures } from '../../../test/service';
import { chatSelectors, TaskStatus } from '../../../entities/chat';
import { setLocation } from '../../route';
import { sessionActions } from '../../../entities/session';
import { captureEvent } from '../analytics';
import { answerWith, DEEP_SESSION as S } from '../../../test/namedFixtures';
import { useSearchMessage } from './useSearchMessage';
import { useSearchUrlHandler } from './useSearchUrlHandler';
import { useSse } from './useSse';

// Rendering the component kit is slow on a busy machine: generous limits, no speed claims.
configure({ asyncUtilTimeout: 10_000 });

vi.mock('../analytics', () => ({ captureEvent: vi.fn() }));

const service = useServiceFixtures();

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  answerWith(service, 'search/history', 'search-history-empty');
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.mocked(captureEvent).mockClear();
});

const completions = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/completions'));
const histories = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/history'));

type Probe = ReturnType<typeof useSearchMessage> & { url: ReturnType<typeof useSearchUrlHandler>; path: string };

function mount(address: string, options: { withUrlHandler?: boolean; onEnd?: () => void } = {}) {
  const { store } = createAppStore();
  store.dispatch(sessionActions.setSearchSessionId(S));
  const probe = { current: null as unknown as Probe };
  const sse = { current: null as unknown as ReturnType<typeof useSse> };
  function Page() {
    const location = useLocation();
    const dispatch = useAppDispatch();
    useEffect(() => {
      dispatch(setLocation({ pathname: location.pathname, search: location.search }));
    }, [dispatch, location.pathname, location.search]);
    const messages = useSearchMessage();
    const url = options.withUrlHandler ? useSearchUrlHandler() : { shouldShowLoading: false, urlQueryProcessed: false };
    sse.current = useSse({ onStreamEnd: options.onEnd });
    probe.current = { ...messages, url, path: `${location.pathname}${location.search}` };
    return null;
  }
  render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[address]}>
        <Routes>
          <Route path="/app/search/:uuid" element={<Page />} />
          <Route path="/app/search" element={<Page />} />
        </Routes>
      </MemoryRouter>
    </Provider>,
  );
  return { store, probe, sse };
}

const body = (request: { body: string }) => JSON.parse(request.body) as Record<string, unknown>;

describe('the address of the session page', () => {
  it.each([
    ['search', 1],
    ['quick_search', 0],
  ])('"q" with the category %s removes the key and sends %i question', async (category, sent) => {
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, category);
    answerWith(service, 'search/completions', 'search-deep-run');
    const { probe, store } = mount(`/app/search/${S}?q=graph%20neural%20networks&c=col-1`, { withUrlHandler: true });
    await waitFor(() => expect(probe.current.path).toBe(`/app/search/${S}?c=col-1`));
    if (sent) {
      await waitFor(() => expect(probe.current.isLoading).toBe(false));
      await waitFor(() => expect(chatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.COMPLETED));
      expect(body(completions()[0])).toMatchObject({
        message: 'graph neural networks',
        session_id: S,
        public_collection_id: 'col-1',
        offset: 0,
        limit: 20,
        'x-billing': 'search',
      });
      expect(completions()[0].headers['x-billing']).toBe('search');
    }
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(completions()).toHaveLength(sent);
  });

  it('"hq" creates a session, moves to its page and asks there', async () => {
    answerWith(service, 'search/session/new', 'search-session-new');
    answerWith(service, 'search/completions', 'search-deep-run');
    const { probe } = mount('/app/search?hq=%20graph%20nets%20&x=1', { withUrlHandler: true });
    await waitFor(() => expect(completions()).toHaveLength(1));
    expect(probe.current.path).toBe(`/app/search/${S}?x=1`);
    expect(body(completions()[0]).message).toBe('graph nets');
    expect(body(service.requests.find((r) => r.url.pathname.endsWith('session/new'))!)).toEqual({ category: 'search', title: 'graph nets' });
  });

  it('"hq" with quick search does nothing and keeps the key', async () => {
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'quick_search');
    const { probe } = mount('/app/search?hq=nets', { withUrlHandler: true });
    await new Promise((resolve) => setTimeout(resolve, 30));
    expect(probe.current.path).toBe('/app/search?hq=nets');
    expect(service.requests.filter((r) => r.url.pathname.endsWith('session/new'))).toHaveLength(0);
  });

  it('"oq" and "uid" start the guided example once and leave the address', async () => {
    const O = '0d1e2f3a-4b5c-4d6e-9f70-8192a3b4c5d6';
    answerWith(service, 'search/onboarding/stream', 'onboarding-guided');
    const { probe, store } = mount(`/app/search/${O}?oq=Find%20papers&uid=ex-1`, { withUrlHandler: true });
    await waitFor(() => expect(probe.current.path).toBe(`/app/search/${O}`));
    const guided = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/onboarding/stream'));
    await waitFor(() => expect(guided()).toHaveLength(1));
    expect(body(guided()[0])).toEqual({ session_id: O, query: 'Find papers', uuid: 'ex-1', lang: 'en' });
    await waitFor(() => expect(store.getState().chat.chatSessions[O]?.rounds[0]?.rootNode.end).toBeTruthy());
    // Guided runs are never booked, so nothing resumes them.
    expect(StorageTTL.get(STORAGE_KEYS.SESSION_TODO)).toBeNull();
  });

  it('a booked run is resumed once with an empty question and its run id', async () => {
    StorageTTL.set(STORAGE_KEYS.SESSION_TODO, { [S]: { uuid: S, runId: 'root-1' } });
    answerWith(service, 'search/history', 'search-history');
    answerWith(service, 'search/completions', 'search-replay');
    const { store } = mount(`/app/search/${S}`, { withUrlHandler: true });
    await waitFor(() => expect(completions()).toHaveLength(1));
    expect(body(completions()[0])).toMatchObject({ message: '', refresh: 'root-1', 'x-billing': 'refresh' });
    expect(completions()[0].headers['x-billing']).toBe('refresh');
    await waitFor(() => expect(chatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.COMPLETED));
    const answer = chatSelectors.getCurrentRound(store.getState())!.rootNode.children.find((n) => n.runId === 'ans-1');
    expect(answer?.stream?.data?.content).toBe('Graph neural networks predict molecular properties well.');
    expect(chatSelectors.getCurrentSession(store.getState())?.rounds).toHaveLength(1);
  });
});

describe('streams', () => {
  it('more results clear the root end and continue after the last page', async () => {
    answerWith(service, 'search/completions', 'search-deep-run');
    const { probe, store } = mount(`/app/search/${S}`);
    await act(() => probe.current.sendMessage(S, 'graph neural networks', 'typed'));
    await waitFor(() => expect(chatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.COMPLETED));
    answerWith(service, 'search/completions', 'search-no-done');
    let more: Promise<void> | undefined;
    act(() => {
      more = probe.current.searchMore();
    });
    expect(chatSelectors.getRootNode(store.getState())?.end).toBeUndefined();
    await act(() => more!);
    expect(body(completions()[1])).toMatchObject({
      message: 'graph neural networks for molecules',
      last_run_id: 'root-1',
      offset: 20,
      limit: 20,
      'x-billing': 'continue',
    });
    expect(captureEvent).toHaveBeenCalledWith('search_more', expect.objectContaining({ search_session_id: S }));
  });

  it.each([
    ['a "[DONE]:" without uuid', 'search-done-no-uuid', 0],
    ['a stream over without "[DONE]"', 'search-no-done', 1],
  ])('%s ends the loading state and settles the round', async (_name, fixture, ends) => {
    answerWith(service, 'search/completions', fixture);
    const onEnd = vi.fn();
    const { sse, store } = mount(`/app/search/${S}`, { onEnd });
    await act(() => sse.current.sendRequest('q', { sessionId: S, metadata: {} }));
    expect(sse.current.isLoading).toBe(false);
    expect(histories()).toHaveLength(1);
    expect(onEnd).toHaveBeenCalledTimes(ends);
    expect(chatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.COMPLETED);
    // Only a stream without any done record stopped before its end.
    expect(!!chatSelectors.getCurrentRound(store.getState())?.interrupted).toBe(ends === 1);
    expect(StorageTTL.get(STORAGE_KEYS.SESSION_TODO)).toEqual({});
  });

  it('a broken stream keeps its error, marks the round interrupted and is not resumed on its own', async () => {
    answerWith(service, 'search/completions', 'search-broken');
    const resumes = vi.fn();
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.refreshSessionMessage, resumes);
    const { probe, sse, store } = mount(`/app/search/${S}`);
    await act(() => sse.current.sendRequest('q', { sessionId: S, metadata: {} }));
    subscription.unsubscribe();
    expect(sse.current.error).toBeInstanceOf(Error);
    expect(sse.current.isLoading).toBe(false);
    expect(resumes).not.toHaveBeenCalled();
    expect(chatSelectors.getCurrentRound(store.getState())?.interrupted).toBe(true);
    await act(() => probe.current.refreshSessionMessage());
    expect(completions()).toHaveLength(1);
  });

  it('an abort sets no error and logs the abort', async () => {
    answerWith(service, 'search/completions', 'search-deep-run');
    const { sse } = mount(`/app/search/${S}`);
    let sending: Promise<void> | undefined;
    act(() => {
      sending = sse.current.sendRequest('q', { sessionId: S, metadata: {} });
    });
    act(() => sse.current.cancelRequest());
    await act(() => sending!);
    expect(console.log).toHaveBeenCalledWith('SSE connection was aborted');
    expect(sse.current.error).toBeNull();
    expect(sse.current.isLoading).toBe(false);
  });

  it('a run refused by moderation ends with the root error and reports it', async () => {
    answerWith(service, 'search/completions', 'search-moderation-blocked');
    const { sse, store } = mount(`/app/search/${S}`);
    await act(() => sse.current.sendRequest('q', { sessionId: S, metadata: {} }));
    expect(chatSelectors.getTaskStatus(store.getState())).toBe(TaskStatus.COMPLETED);
    expect(chatSelectors.errorMessage(store.getState())?.map((n) => n.runId)).toEqual(['root-2']);
    expect(captureEvent).toHaveBeenCalledWith('error_msg', expect.anything());
  });

  it('blank text without resume or continuation sends nothing', async () => {
    const { sse } = mount(`/app/search/${S}`);
    await act(() => sse.current.sendRequest('   ', { sessionId: S, metadata: {} }));
    expect(completions()).toHaveLength(0);
    expect(sse.current.isLoading).toBe(false);
  });

  it('a child before its parent arrives as a placeholder the parent fills', async () => {
    answerWith(service, 'search/completions', 'search-child-first');
    const { sse, store } = mount(`/app/search/${S}`);
    await act(() => sse.current.sendRequest('q', { sessionId: S, metadata: {} }));
    const root = chatSelectors.getRootNode(store.getState())!;
    expect(root.children.map((n) => [n.runId, n.depth, !!n.start, n.children.map((c) => c.runId)])).toEqual([['exec-1', 0, true, ['ver-1']]]);
  });
});
