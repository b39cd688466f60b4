import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

import { chatService } from '../../../../api/services';

import { holdAnswers, loadFailureCases, storeRenewableSession } from '../../../../test/failureForms';
import { renderPage } from '../../../../test/renderPage';
import { useServiceFixtures } from '../../../../test/service';
import { SearchResults } from './SearchResults';

const service = useServiceFixtures();
afterEach(() => vi.restoreAllMocks());
const AGENT_SESSION = '6a1d3b9f-2c4e-4f70-8b1a-3c5d7e9f1a2b';
const ENDED_SESSION = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';

const posts = (suffix: string) =>
  service.requests.filter((r) => r.method === 'POST' && r.url.pathname.endsWith(suffix)).map((r) => JSON.parse(r.body) as Record<string, unknown>);
const titles = () => Array.from(document.querySelectorAll('.tsr-verifier-item__title')).map((node) => node.textContent);
const show = (session_uuid: string, run_id: string) =>
  renderPage(<SearchResults artifact={{ id: 'search-1', type: 'search', session_uuid, run_id }} />, {
    path: '/app/agent/wf-agent-search',
    route: '/app/agent/:id',
    user: { user_id: 'u1', token: 'x' },
  });

test('a round the agent left running is resumed with its run id and its papers join the stored ones, best first', async () => {
  service.answerWithFixture('agent-search-history-running');
  service.answerWithFixture('agent-search-resume');
  const view = show(AGENT_SESSION, 'agent-root-1');
  await waitFor(() => expect(titles()).toEqual(['Equivariant Message Passing', 'Graph Attention Networks', 'Molecular Graph Transformers']));
  expect(posts('/search/history')).toEqual([{ session_id: AGENT_SESSION, page: 1, page_size: 100 }]);
  expect(posts('/search/completions')).toEqual([{ session_id: AGENT_SESSION, refresh: 'agent-root-1' }]);
  // Papers are listed without a selection box.
  expect(document.querySelector('.tsr-search-results input[type="checkbox"]')).toBeNull();
  // The session is open only while the panel is shown.
  expect(view.store.getState().session.search_session_id).toBe(AGENT_SESSION);
  view.unmount();
  expect(view.store.getState().session.search_session_id).toBeNull();
});

test.each([
  ['an ended round', undefined, ENDED_SESSION, ['Verify paper ver-1'], null],
  ['an empty history', 'search-history-empty', ENDED_SESSION, [], 'No data yet'],
])('%s shows what is stored and starts no stream', async (_case, fixture, session, expected, text) => {
  if (fixture) service.answerWithFixture(fixture);
  show(session, 'root-1');
  await waitFor(() => expect(posts('/search/history')).toHaveLength(1));
  if (text) expect(await screen.findByText(text)).toBeTruthy();
  else await waitFor(() => expect(titles()).toEqual(expected));
  expect(posts('/search/completions')).toEqual([]);
});

test('leaving the panel aborts the resumed stream', async () => {
  service.answerWithFixture('agent-search-history-running');
  const streamed = vi.spyOn(chatService, 'searchCompletion').mockImplementation(() => new Promise(() => undefined));
  const view = show(AGENT_SESSION, 'agent-root-1');
  await waitFor(() => expect(streamed).toHaveBeenCalledTimes(1));
  const signal = streamed.mock.calls[0][1]?.signal as AbortSignal;
  expect(signal.aborted).toBe(false);
  view.unmount();
  expect(signal.aborted).toBe(true);
});

const HISTORY = '/api/v1/search/history';
const failedState = () => document.querySelector<HTMLElement>('.tsr-search-results[data-load-state="failed"]');
const busy = () => document.querySelector('.tsr-search-results[aria-busy="true"]');

test('while the history loads the panel says so, never "No data yet"; the answer shows the papers', async () => {
  const answer = holdAnswers(service, 'post', HISTORY, 'search-history');
  show(ENDED_SESSION, 'root-1');
  await waitFor(() => expect(posts('/search/history')).toHaveLength(1));
  expect(busy()?.textContent).toBe('Loading...');
  expect(screen.queryByText('No data yet')).toBeNull();
  answer();
  await waitFor(() => expect(titles()).toEqual(['Verify paper ver-1']));
  expect(busy()).toBeNull();
});

// A failed read of the agent's search says so with Retry (never "No data yet", never a stream of
// its own); a 401 goes through the session's one refresh; Retry reads it once and shows the papers.
test.each(Object.entries(loadFailureCases(service, 'post', HISTORY)))(
  '%s: "Failed to load" with Retry; Retry reads the history once and shows the papers',
  async (_form, failure) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    failure.arrange();
    const view = renderPage(<SearchResults artifact={{ id: 'search-1', type: 'search', session_uuid: ENDED_SESSION, run_id: 'root-1' }} />, {
      path: '/app/agent/wf-agent-search',
      route: '/app/agent/:id',
      user: storeRenewableSession({ user_id: 'u1', token: 'old' }),
    });
    await waitFor(() => expect(failedState()).not.toBeNull());
    expect(failedState()!.textContent).toMatch(/Failed to load/);
    expect(screen.queryByText('No data yet')).toBeNull();
    expect(busy()).toBeNull();
    expect(posts('/search/history')).toHaveLength(failure.asked);
    expect(service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/refresh')).toHaveLength(failure.refreshes);
    expect(view.store.getState().user.user !== null).toBe(failure.signedIn);
    expect(posts('/search/completions')).toEqual([]);

    fireEvent.click(within(failedState()!).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(titles()).toEqual(['Verify paper ver-1']));
    expect(failedState()).toBeNull();
    expect(posts('/search/history')).toHaveLength(failure.asked + 1);
    expect(posts('/search/completions')).toEqual([]);
  },
);
