import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { message } from 'antd';
import { Route, Routes } from 'react-router-dom';
import { vi } from 'vitest';

import { STREAM_IDLE_TIMEOUT_MS } from '../../../api';
import i18n from '../../../i18n';
import { FAILURE_FORMS, failOn } from '../../../test/failureForms';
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

test('a start answered without the workflow id says the request failed and stays on the landing page', async () => {
  const error = vi.spyOn(message, 'error');
  pickFixture(service, 'workflow-create-without-id');
  renderPage(<InspirationPage />, { path: '/app/agent', user: OWNER });
  fireEvent.click(screen.getByRole('button', { name: 'Start Agent' }));
  await waitFor(() => expect(error).toHaveBeenCalledWith('Request failed, please try again'));
  expect(screen.getByTestId('location').textContent).toBe('/app/agent');
  expect(calls('POST', '/paperbypass/workflows')).toHaveLength(1);
  expect(service.requests.filter((r) => r.url.pathname.includes('undefined'))).toHaveLength(0);
  await waitFor(() => expect((screen.getByRole('button', { name: 'Start Agent' }) as HTMLButtonElement).disabled).toBe(false));
  error.mockRestore();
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

describe('a conversation stream that stops before the run ends', () => {
  const log = () => screen.getByRole('log');
  const stoppedText = 'The conversation stopped before the agent finished. What arrived is shown; refresh to follow it again.';
  const activityCalls = () => calls('GET', '/universal-agent/activities/stream');

  // Each cut keeps the first half of the recorded run: what arrived stays, the bar says it stopped,
  // nothing is sent on its own, and Refresh and Retry follows the run again.
  test.each([
    ['the connection is cut', 'agent-activities-cut', 'Unable to connect to network'],
    ['the stream ends without its end record', 'agent-activities-cut-clean', stoppedText],
  ])('%s', async (_case, fixture, text) => {
    pickFixture(service, fixture);
    detail('wf-agent-1', OWNER);
    expect(await within(await screen.findByRole('log')).findByText('Reproduce the GAT paper')).toBeTruthy();
    const bar = await screen.findByText(text);
    expect(within(log()).getByText('Install requirements')).toBeTruthy();
    expect(within(log()).queryByText('Comparing with the paper\'s table')).toBeNull();
    expect(screen.queryByText('Completed')).toBeNull();
    expect(calls('POST', '/paperbypass/tasks/task-1/interrupt')).toHaveLength(0);
    expect(activityCalls()).toHaveLength(1);
    // The user can still write to the running agent.
    expect((screen.getByPlaceholderText('Enter your thoughts...') as HTMLTextAreaElement).disabled).toBe(false);

    // The page asked for the workflow again only where the stream ended without a word of failure.
    if (fixture === 'agent-activities-cut-clean') {
      await waitFor(() => expect(calls('GET', '/paperbypass/workflows/wf-agent-1').length).toBeGreaterThanOrEqual(2));
      expect(screen.getByText(stoppedText)).toBeTruthy();
    }
    fireEvent.click(within(bar.closest<HTMLElement>('[role="alert"], [role="status"]')!).getByRole('button', { name: 'Refresh and Retry' }));
    await waitFor(() => expect(activityCalls()).toHaveLength(2));
  });

  test('the whole recorded run, closed by its end record, shows no stop', async () => {
    detail('wf-agent-1', OWNER);
    expect(await within(await screen.findByRole('log')).findByText("Comparing with the paper's table")).toBeTruthy();
    expect(screen.queryByText(stoppedText)).toBeNull();
    expect(screen.queryByText('Unable to connect to network')).toBeNull();
    expect(within(log()).queryByText(/\[DONE\]/)).toBeNull();
  });

  test('a stream that ends without its record after the run ended is no stop', async () => {
    pickFixture(service, 'agent-activities-cut-clean');
    detail('wf-agent-paused', OWNER);
    expect(await within(await screen.findByRole('log')).findByText('Install requirements')).toBeTruthy();
    expect(screen.queryByText(stoppedText)).toBeNull();
    expect(calls('GET', '/paperbypass/workflows/wf-agent-paused')).toHaveLength(1);
  });

  test('a stream that stops delivering is told as stopped once the idle limit passes', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      pickFixture(service, 'agent-activities-silent');
      detail('wf-agent-1', OWNER);
      expect(await within(await screen.findByRole('log')).findByText('Reproduce the GAT paper')).toBeTruthy();
      expect(screen.queryByText(stoppedText)).toBeNull();
      await act(async () => {
        await vi.advanceTimersByTimeAsync(STREAM_IDLE_TIMEOUT_MS + 1_000);
      });
      expect(await screen.findByText(stoppedText)).toBeTruthy();
      expect(within(log()).getByText('Install requirements')).toBeTruthy();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('a conversation stream that fails names the cause', () => {
  const STREAM_PATH = '/api/v1/paperbypass/workflows/wf-agent-1/universal-agent/activities/stream';
  const activityCalls = () => calls('GET', '/universal-agent/activities/stream');
  const status = (code: number) => ['The service could not send the conversation', `The service answered with status ${code}.`];
  const unreadable = ['The conversation could not be read', 'The service sent an answer that is not a conversation stream.'];
  const network = ['Unable to connect to network', 'Please check your network settings'];
  afterEach(() => i18n.changeLanguage('en'));

  // Each failure shows one bar with its heading and explanation; only a call that got no answer
  // blames the network, nothing of a broken answer reaches the conversation, and Refresh and Retry
  // follows the recorded run.
  test.each([
    ['server error (500)', FAILURE_FORMS['server error (500)'], 'en', status(500)],
    [
      'forbidden (403)',
      FAILURE_FORMS['forbidden (403)'],
      'en',
      ['The service could not send the conversation', 'You do not have permission to access this resource. The service answered with status 403.'],
    ],
    [
      'rate limited (429)',
      FAILURE_FORMS['rate limited (429)'],
      'en',
      ['The service could not send the conversation', 'You have reached your usage limit. Please try again later. The service answered with status 429.'],
    ],
    ['unprocessable (422)', FAILURE_FORMS['unprocessable (422)'], 'en', status(422)],
    ['unauthorized (401)', 'failure-unauthorized', 'en', status(401)],
    ['an HTML page (502)', FAILURE_FORMS['an HTML page (502)'], 'en', status(502)],
    ['an HTML page (200)', FAILURE_FORMS['an HTML page (200)'], 'en', unreadable],
    ['invalid JSON', FAILURE_FORMS['invalid JSON'], 'en', unreadable],
    ['lines ended by bare carriage returns', 'cr-only', 'en', unreadable],
    ['no answer (network failure)', FAILURE_FORMS['no answer (network failure)'], 'en', network],
    ['rate limited (429), in Chinese', FAILURE_FORMS['rate limited (429)'], 'zh', ['服务未能发送对话', '您的使用额度已用完，请稍后再试。服务返回了状态码 429。']],
    ['an HTML page (200), in Chinese', FAILURE_FORMS['an HTML page (200)'], 'zh', ['无法读取对话', '服务返回的内容不是对话数据流。']],
  ])('%s', async (_case, form, language, [title, explanation]) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await i18n.changeLanguage(language);
    if (form === 'cr-only') pickFixture(service, 'agent-activities-cr-only', { once: true });
    else failOn(service, 'get', STREAM_PATH, form);
    detail('wf-agent-1', OWNER);

    const bar = (await screen.findByText(title)).closest('[role="alert"]') as HTMLElement;
    expect(within(bar).getByText(explanation)).toBeTruthy();
    if (title !== network[0]) expect(screen.queryByText(network[0])).toBeNull();
    const log = screen.getByRole('log');
    expect(log.textContent).not.toMatch(/data:|"type"|<html|\{/i);
    expect(log.querySelectorAll('.tsr-chat-message')).toHaveLength(0);

    fireEvent.click(within(bar).getByRole('button', { name: language === 'zh' ? '刷新并重试' : 'Refresh and Retry' }));
    expect(await within(screen.getByRole('log')).findByText("Comparing with the paper's table")).toBeTruthy();
    expect(activityCalls()).toHaveLength(2);
    expect(screen.queryByText(title)).toBeNull();
  });
});
