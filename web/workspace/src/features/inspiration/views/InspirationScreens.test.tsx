import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { Route, Routes } from 'react-router-dom';
import { vi } from 'vitest';

import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { WORKFLOW_POLL_INTERVAL } from '../hooks/useInspirationWorkflow';
import { InspirationDetailPage } from './InspirationDetailPage';
import { InspirationPage, RedirectToAgentDetail } from './InspirationPage';
import { InspirationSession } from './InspirationSession';

const service = useServiceFixtures();
const OWNER = { user_id: 'u1', token: 'x' };
const WATCHER = { user_id: 'u2', token: 'y' };
const calls = (method: string, suffix: string) => service.requests.filter((r) => r.method === method && r.url.pathname.endsWith(suffix));
const detail = (id: string, user: Record<string, unknown> | null) =>
  renderPage(<InspirationDetailPage />, { path: `/app/agent/${id}`, route: '/app/agent/:id', user });

test('starting an agent creates the workflow in the interface language and opens it', async () => {
  pickFixture(service, 'agent-create');
  renderPage(<InspirationPage />, { path: '/app/agent', user: OWNER });
  fireEvent.click(screen.getByRole('button', { name: 'Start DeepSeek-V4' }));
  await waitFor(() => expect(screen.getByTestId('location').textContent).toBe('/app/agent/wf-agent-new'));
  expect(JSON.parse(calls('POST', '/paperbypass/workflows')[0].body)).toEqual({ type: 'universal_agent_deepseek', language: 'en' });
});

test('the case gallery filters by tab', () => {
  renderPage(<InspirationPage />, { path: '/app/agent' });
  expect(screen.getAllByRole('link')).toHaveLength(4);
  fireEvent.click(screen.getByRole('tab', { name: 'Reproduction' }));
  expect(screen.getAllByRole('link').map((card) => within(card).getByRole('heading').textContent)).toEqual([
    'Reproducing a graph attention network',
  ]);
});

test('the old detail path lands on the agent path, replacing the entry', () => {
  renderPage(
    <Routes>
      <Route path="/app/inspiration/:id" element={<RedirectToAgentDetail />} />
      <Route path="*" element={null} />
    </Routes>,
    { path: '/app/inspiration/wf%201' },
  );
  expect(screen.getByTestId('location').textContent).toBe('/app/agent/wf%201');
});

test('the history lists workflows, untitled ones by the fallback', async () => {
  pickFixture(service, 'agent-list');
  renderPage(<InspirationSession />, { path: '/app/agent/wf-agent-1', route: '/app/agent/:id', user: OWNER });
  expect(await screen.findByText('GPU reproduction of GAT')).toBeTruthy();
  expect(screen.getByText('Untitled exploration')).toBeTruthy();
  expect(screen.getByText('GPU reproduction of GAT').closest('button')!.getAttribute('aria-current')).toBe('page');
});

describe('detail page', () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  test('a paused workflow is fetched once and not polled', async () => {
    detail('wf-agent-paused', OWNER);
    await screen.findByRole('heading', { name: 'Paused run' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(WORKFLOW_POLL_INTERVAL * 3);
    });
    expect(calls('GET', '/paperbypass/workflows/wf-agent-paused')).toHaveLength(1);
  });

  test('a running workflow is asked again every 5 s', async () => {
    detail('wf-agent-1', OWNER);
    await screen.findByRole('heading', { name: 'GPU reproduction of GAT' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(WORKFLOW_POLL_INTERVAL + 50);
    });
    await waitFor(() => expect(calls('GET', '/paperbypass/workflows/wf-agent-1').length).toBeGreaterThanOrEqual(2));
  });
});

test.each([
  ['wf-agent-missing', '404'],
  ['wf-agent-broken', 'Failed to load'],
])('a failing workflow %s shows %s', async (id, text) => {
  detail(id, OWNER);
  expect(await screen.findByText(text)).toBeTruthy();
});

test('the owner sees the streamed conversation and sends a message to the task', async () => {
  detail('wf-agent-1', OWNER);
  await screen.findByText('Reproduce the GAT paper');
  expect(await screen.findByText('Install requirements')).toBeTruthy();
  expect(screen.getByText('plan.md')).toBeTruthy();
  expect(screen.getByText('Created')).toBeTruthy();
  expect(screen.getByText('plain progress line')).toBeTruthy();
  expect(screen.getByRole('table')).toBeTruthy();
  expect(screen.queryByText('reading')).toBeNull();

  const input = screen.getByPlaceholderText('Enter your thoughts...');
  fireEvent.change(input, { target: { value: '  use a smaller batch ' } });
  fireEvent.keyDown(input, { key: 'Enter' });
  await waitFor(() => expect(calls('POST', '/paperbypass/tasks/task-1/interrupt')).toHaveLength(1));
  expect(JSON.parse(calls('POST', '/paperbypass/tasks/task-1/interrupt')[0].body)).toEqual({ message: 'use a smaller batch' });
  await waitFor(() => expect(screen.getByText('use a smaller batch').closest('[data-status]')!.getAttribute('data-status')).toBe('sent'));
});

test('a watcher gets a step-by-step replay and cannot type', async () => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  try {
    detail('wf-agent-1', WATCHER);
    const input = (await screen.findByPlaceholderText('Case history mode, input is locked')) as HTMLTextAreaElement;
    expect(input.disabled).toBe(true);
    await waitFor(() => expect(screen.getByRole('log').querySelectorAll('.tsr-chat-message').length).toBeGreaterThan(0));
    const early = screen.getByRole('log').querySelectorAll('.tsr-chat-message').length;
    fireEvent.click(screen.getByRole('button', { name: 'Fast Forward' }));
    const all = screen.getByRole('log').querySelectorAll('.tsr-chat-message').length;
    expect(all).toBeGreaterThan(early);
    expect(screen.getByRole('button', { name: 'Start DeepSeek Agent' })).toBeTruthy();
  } finally {
    vi.useRealTimers();
  }
});
