import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { http } from 'msw';
import { vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';

import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { fixtureByName, restBody } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { FAILURE_FORMS, failOn } from '../../../test/failureForms';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../../test/service';
import { validToken } from '../../searchSession/views/sessionPageTest';
import { DEFAULT_TASK_DURATION, PROGRESS_CACHE_KEY, readProgressCache } from '../ideaDiscovery';
import { IdeaDiscovery } from './IdeaDiscovery';

const service = useServiceFixtures();
// The antd form renders slowly in jsdom on a busy machine.
const USER = { user_id: 'u1', token: 'x' };
const calls = (method: string, suffix: string) => service.requests.filter((r) => r.method === method && r.url.pathname.endsWith(suffix));
const form = () => renderPage(<IdeaDiscovery />, { path: '/app/agents/idea-discovery', route: '/app/agents/idea-discovery/:workflowId?', user: USER });
const fill = () => {
  fireEvent.change(screen.getByLabelText(/Research Title/), { target: { value: 'Robust RAG' } });
  fireEvent.change(screen.getByLabelText(/Problem Definition/), { target: { value: 'Metrics disagree' } });
};
const progressWidth = () => (document.querySelector('.ant-progress-bg') as HTMLElement | null)?.style.width;

test('the history titles come from the prompt, else the stored title', async () => {
  pickFixture(service, 'idea-history');
  form();
  expect(await screen.findByText('Robust RAG evaluation')).toBeTruthy();
  expect(screen.getByText('Only a title')).toBeTruthy();
  expect(screen.getByText('Total 2 records')).toBeTruthy();
  expect(calls('GET', '/paperbypass/workflows')[0].url.search).toBe('?page=1&pageSize=100&type=idea_discovery');
});

test('generating sends the prompt and type, caches the progress and opens the workflow', async () => {
  pickFixture(service, 'idea-create');
  form();
  const generate = screen.getByRole('button', { name: 'Generate Research Ideas' }) as HTMLButtonElement;
  expect(generate.disabled).toBe(true);
  fill();
  fireEvent.click(generate);
  await waitFor(() => expect(screen.getByTestId('location').textContent).toBe('/app/agents/idea-discovery/wf-idea-new'));
  const body = JSON.parse(calls('POST', '/paperbypass/workflows')[0].body);
  expect(body).toMatchObject({ type: 'idea_discovery', researchTitle: 'Robust RAG', documentUrls: [], quorinrsJobIds: [] });
  expect(body.userPrompt).toContain('# 研究标题 #\nRobust RAG');
  expect(body.files).toBeUndefined();
  expect(readProgressCache()['wf-idea-new']).toMatchObject({ progress: 0 });
});

// A create that made nothing to open (refused, or answered without the workflow's id) is told and
// leaves the form as it was, on the form's page.
test.each([
  // The window's text: the service's message is no sentence for people.
  ['a refused creation', 'idea-create-refused', 'Failed to create the workflow'],
  ['a creation answered without its id', 'workflow-create-without-id', 'Failed to create the workflow'],
])('%s ends the waiting, says so and keeps the form', async (_case, fixture, text) => {
  pickFixture(service, fixture);
  form();
  fill();
  fireEvent.click(screen.getByRole('button', { name: 'Generate Research Ideas' }));
  expect(await screen.findByText(text)).toBeTruthy();
  expect(screen.queryByText(/idea quota used up/)).toBeNull();
  expect((screen.getByLabelText(/Research Title/) as HTMLInputElement).value).toBe('Robust RAG');
  expect(screen.queryByText('Searching literature and generating research ideas...')).toBeNull();
  expect(screen.getByTestId('location').textContent).toBe('/app/agents/idea-discovery');
});

test.each([
  [[11 * 1024 * 1024], 'The file size exceeds the maximum limit of 10MB'],
  [[1, 1, 1, 1], 'The number of files exceeds the maximum limit of 3'],
])('a selection of sizes %j is refused', async (sizes, text) => {
  form();
  const files = sizes.map((size, i) => {
    const file = new File(['x'], `ref${i}.pdf`, { type: 'application/pdf' });
    Object.defineProperty(file, 'size', { value: size });
    return file;
  });
  fireEvent.change(screen.getByTestId('reference-input'), { target: { files } });
  expect(await screen.findByText(text)).toBeTruthy();
  expect(calls('POST', '/paperbypass/upload')).toHaveLength(0);
});

test('a reference goes to the configured service upload and is listed with its size', async () => {
  // jsdom's FormData cannot travel through Node's fetch, so the upload call itself is answered here.
  const realFetch = globalThis.fetch;
  const fetchSpy = vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
    if (String(input).endsWith('/paperbypass/upload')) {
      return Promise.resolve(new Response(restBody(fixtureByName('idea-upload') as Parameters<typeof restBody>[0]).text, { status: 200 }));
    }
    return realFetch(input, init);
  });
  try {
    form();
    fireEvent.change(screen.getByTestId('reference-input'), { target: { files: [new File(['%PDF-1.4'], 'ref.pdf')] } });
    expect(await screen.findByText('Upload successful')).toBeTruthy();
    expect(screen.getByText('8 B')).toBeTruthy();
    const upload = fetchSpy.mock.calls.find(([address]) => String(address).endsWith('/paperbypass/upload'))!;
    expect(String(upload[0])).toBe(`${SERVICE_BASE}/api/v1/paperbypass/upload`);
    expect((upload[1] as RequestInit).body).toBeInstanceOf(FormData);
  } finally {
    fetchSpy.mockRestore();
  }
});

describe('waiting', () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  test('a return after 10 minutes shows 47 % at once and never goes back', async () => {
    // The clock stands still until the test moves it: 10 minutes are 47.5 % of the expected time,
    // shown as 47, and a slow first render must not carry the share on to 48.
    vi.useRealTimers();
    vi.useFakeTimers();
    const now = Date.now();
    window.localStorage.setItem(
      PROGRESS_CACHE_KEY,
      JSON.stringify({ 'wf-idea-running': { startTime: now - 600_000, endTime: now - 600_000 + DEFAULT_TASK_DURATION, progress: 0 } }),
    );
    renderPage(<IdeaDiscovery />, { path: '/app/agents/idea-discovery/wf-idea-running', route: '/app/agents/idea-discovery/:workflowId', user: USER });
    expect(screen.getByText('Searching literature and generating research ideas...')).toBeTruthy();
    expect(progressWidth()).toBe('47%');
    await act(async () => {
      await vi.advanceTimersByTimeAsync(1_600);
    });
    expect(parseInt(progressWidth()!, 10)).toBeGreaterThanOrEqual(47);
    expect(readProgressCache()['wf-idea-running'].progress).toBeGreaterThanOrEqual(47);
  });

  test('a done plan shows at 100 and hands the plan to the reproduction agent', async () => {
    window.localStorage.setItem(PROGRESS_CACHE_KEY, JSON.stringify({ 'wf-idea-done': { startTime: 0, endTime: 1, progress: 95 } }));
    renderPage(<IdeaDiscovery />, { path: '/app/agents/idea-discovery/wf-idea-done', route: '/app/agents/idea-discovery/:workflowId', user: USER });
    fireEvent.click(await screen.findByRole('button', { name: 'Implement and Verify' }));
    expect(screen.getByTestId('location').textContent).toBe('/app/tavrix');
    expect(readProgressCache()['wf-idea-done']).toBeUndefined();
  });
});

describe('a finished idea whose workflow read fails', () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  const WORKFLOW = '/api/v1/paperbypass/workflows/wf-idea-done';
  const FAILED = 'The research idea could not be loaded';
  const WAITING = 'Searching literature and generating research ideas...';
  const refreshes = () => service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/refresh').length;
  /** Answers the workflow's reads with `fixture` (null: no answer at all); the times of the reads come back. */
  const failReads = (fixture: string | null) => failOn(service, 'get', WORKFLOW, fixture, { once: false });
  const open = () => renderPage(<IdeaDiscovery />, { path: '/app/agents/idea-discovery/wf-idea-done', route: '/app/agents/idea-discovery/:workflowId', user: USER });
  const signedIn = () => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { ...USER, token: validToken() });
    StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
  };

  test.each(Object.entries(FAILURE_FORMS))('%s: told with Retry, never as an idea being generated; read again later and later; Retry shows the idea', async (_form, fixture) => {
    const times = failReads(fixture);
    open();
    const failed = await screen.findByRole('alert');
    expect(failed.textContent).toContain(FAILED);
    expect(screen.queryByText(WAITING)).toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(75_000));
    // Each wait at least twice the one before, from twice the 5 s pace, up to a minute.
    const waits = times.slice(1).map((at, i) => at - times[i]);
    expect(waits.length).toBeGreaterThanOrEqual(3);
    [10_000, 20_000, 40_000].forEach((least, i) => expect(waits[i]).toBeGreaterThanOrEqual(least));
    expect(screen.getByRole('alert').textContent).toContain(FAILED);

    pickFixture(service, 'idea-done');
    fireEvent.click(within(screen.getByRole('alert')).getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('button', { name: 'Implement and Verify' })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  test('a 401 goes through the refresh; a refused refresh ends the session and nothing is read again', async () => {
    signedIn();
    service.answerWithFixture('user-refresh-unauthorized');
    const times = failReads('failure-unauthorized');
    const view = open();
    await waitFor(() => expect(view.store.getState().user.user).toBeNull());
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect([times.length, refreshes()]).toEqual([1, 1]);
    expect(screen.getByText('Sign in to create your own research ideas')).toBeTruthy();
  });

  test('a 401 that the renewed session gets again is told, and asked again later', async () => {
    signedIn();
    service.answerWithFixture('user-refresh');
    const times = failReads('failure-unauthorized');
    const view = open();
    expect((await screen.findByRole('alert')).textContent).toContain(FAILED);
    expect([times.length, refreshes()]).toEqual([2, 1]);
    await act(() => vi.advanceTimersByTimeAsync(12_000));
    expect(times.length).toBeLessThanOrEqual(4);
    expect(view.store.getState().user.user).not.toBeNull();
  });

  test('while the first read has no answer the page is loading, not generating; the late answer shows the idea', async () => {
    let answer: () => void = () => undefined;
    service.server.use(
      http.get(`${SERVICE_BASE}${WORKFLOW}`, () => new Promise<Response>((resolve) => {
        answer = () => resolve(fixtureResponse(fixtureByName('idea-done')));
      }), { once: true }),
    );
    open();
    await waitFor(() => expect(document.querySelector('.tsr-idea-loading[aria-busy="true"] .ant-spin-spinning')).not.toBeNull());
    expect(screen.queryByText(WAITING)).toBeNull();
    answer();
    expect(await screen.findByRole('button', { name: 'Implement and Verify' })).toBeTruthy();
  });
});
