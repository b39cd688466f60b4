// A deep-search stream cut before its end: the round shows as interrupted with what arrived, nothing
// is sent again on its own, and the next question runs as usual.
import { act, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { STREAM_IDLE_TIMEOUT_MS } from '../../../api/httpClient';
import i18n from '../../../i18n';
import { FAILURE_FORMS, failOn, type FailureForm } from '../../../test/failureForms';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { chatSelectors } from '../../../entities/chat';
import { setLocation } from '../../route';
import { sessionActions } from '../../../entities/session';
import { VerifierList } from '../../verifier';
import { answerWith, DEEP_SESSION as S } from '../../../test/namedFixtures';
import { useSse } from './useSse';

vi.mock('../analytics', () => ({ captureEvent: vi.fn() }));
vi.mock('../../survey/views/Graph', () => ({ Graph: () => null }));

const service = useServiceFixtures();
const PATH = `/app/search/${S}`;

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  answerWith(service, 'search/history', 'search-history-empty');
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
});
afterEach(async () => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  await act(() => i18n.changeLanguage('en'));
});

const completions = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/completions'));

function mount() {
  const sse = { current: null as unknown as ReturnType<typeof useSse> };
  function Probe() {
    sse.current = useSse();
    return <VerifierList />;
  }
  const view = renderPage(<Probe />, { path: PATH, user: { sub: 'u-1' } });
  act(() => {
    view.store.dispatch(setLocation({ pathname: PATH } as never));
    view.store.dispatch(sessionActions.setSearchSessionId(S));
  });
  return { ...view, sse };
}

const ask = (sse: { current: ReturnType<typeof useSse> }) => sse.current.sendRequest('graph neural networks', { sessionId: S, metadata: {} });

describe('a cut deep-search stream', () => {
  it.each([
    ['the connection closes halfway', 'search-deep-run-cut', true],
    ['the stream ends halfway without its done record', 'search-deep-run-cut-clean', true],
    ['the request gets no answer', 'search-completion-dropped', false],
  ])('%s: the round shows as interrupted, nothing is re-sent, asking again works', async (_case, fixture, arrived) => {
    answerWith(service, 'search/completions', fixture);
    const { sse, store } = mount();
    await act(() => ask(sse));

    expect(await screen.findByText('Search interrupted')).toBeTruthy();
    expect(screen.getByText(/The connection ended before the search finished/)).toBeTruthy();
    if (arrived) {
      // What arrived stays: the half of the run before the cut.
      expect(chatSelectors.getRootNode(store.getState())?.start).toBeTruthy();
    } else {
      // Nothing arrived: the stopped round holds the question.
      expect(screen.getByText('graph neural networks')).toBeTruthy();
      expect(sse.current.error).toBeInstanceOf(Error);
    }
    expect(screen.queryByText('Search Completed')).toBeNull();
    expect(screen.queryByText('Searching...')).toBeNull();
    expect(sse.current.isLoading).toBe(false);
    expect(completions()).toHaveLength(1);

    answerWith(service, 'search/completions', 'search-deep-run');
    await act(() => ask(sse));
    expect(await screen.findByText('Search Completed')).toBeTruthy();
    // Only the stopped round of a question that got nothing stays as it was, above the new one.
    expect(screen.queryAllByText('Search interrupted')).toHaveLength(arrived ? 0 : 1);
    expect(completions()).toHaveLength(2);
  });

  it('shows the interrupted status in Chinese', async () => {
    await act(() => i18n.changeLanguage('zh'));
    answerWith(service, 'search/completions', 'search-deep-run-cut');
    const { sse } = mount();
    await act(() => ask(sse));
    expect(await screen.findByText('搜索已中断')).toBeTruthy();
    expect(screen.queryByText('搜索完成')).toBeNull();
  });

  it('a stream that stops delivering fails after the idle limit and shows as interrupted', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    answerWith(service, 'search/completions', 'search-deep-run-stall');
    const { sse, store } = mount();
    let sending: Promise<void> | undefined;
    act(() => {
      sending = ask(sse);
    });
    await vi.waitFor(() => expect(chatSelectors.getRootNode(store.getState())?.start).toBeTruthy(), { timeout: 15_000 });
    expect(screen.getByText('Searching...')).toBeTruthy();
    await act(async () => {
      await vi.advanceTimersByTimeAsync(STREAM_IDLE_TIMEOUT_MS);
      await sending;
    });
    vi.useRealTimers();
    await waitFor(() => expect(screen.getByText('Search interrupted')).toBeTruthy());
    expect(sse.current.error?.message).toBe('SSE stream timed out');
    expect(sse.current.isLoading).toBe(false);
    expect(completions()).toHaveLength(1);
  });
});

describe('a stream whose records are all unreadable', () => {
  it.each([
    ['a lone run record that is not JSON', 'search-run-record-broken'],
    ['records separated by carriage returns alone (one unreadable line)', 'search-run-cr-only'],
  ])('%s: the question shows in a stopped round, nothing is re-sent, asking again works', async (_case, fixture) => {
    answerWith(service, 'search/completions', fixture);
    const { sse, store } = mount();
    await act(() => ask(sse));

    expect(await screen.findByText('Search interrupted')).toBeTruthy();
    expect(screen.getByText('graph neural networks')).toBeTruthy();
    expect(screen.getByText(/The connection ended before the search finished/)).toBeTruthy();
    expect(screen.queryByText('Search Completed')).toBeNull();
    expect(sse.current.isLoading).toBe(false);
    expect(completions()).toHaveLength(1);
    // The unreadable run record made no session of its own.
    expect(Object.keys(store.getState().chat.chatSessions)).toEqual([S]);

    answerWith(service, 'search/completions', 'search-deep-run');
    await act(() => ask(sse));
    expect(await screen.findByText('Search Completed')).toBeTruthy();
    expect(completions()).toHaveLength(2);
  });
});

describe('a question whose stream fails before any answer', () => {
  it.each(Object.keys(FAILURE_FORMS) as FailureForm[])(
    '%s: the question shows in a stopped round, nothing is re-sent, asking again works',
    async (form) => {
      failOn(service, 'post', '/api/v1/search/completions', FAILURE_FORMS[form]);
      const { sse } = mount();
      await act(() => ask(sse));

      expect(await screen.findByText('Search interrupted')).toBeTruthy();
      expect(screen.getByText('graph neural networks')).toBeTruthy();
      expect(screen.getByText(/The connection ended before the search finished/)).toBeTruthy();
      expect(screen.queryByText('Search Completed')).toBeNull();
      expect(screen.queryByText('Searching...')).toBeNull();
      expect(sse.current.isLoading).toBe(false);
      expect(completions()).toHaveLength(1);

      answerWith(service, 'search/completions', 'search-deep-run');
      await act(() => ask(sse));
      expect(await screen.findByText('Search Completed')).toBeTruthy();
      expect(completions()).toHaveLength(2);
    },
  );
});
