import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { vi } from 'vitest';

import { fixtureByName } from '../../../../../../../tests/fixtures/service/fixtures.mjs';

import i18n from '../../../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../../lib/eventBus';
import { renderPage } from '../../../../test/renderPage';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../../../test/service';
import { InspirationDetailPage } from '../InspirationDetailPage';
import { Features } from './Features';

const copied: string[] = [];
vi.mock('copy-to-clipboard', () => ({ default: (text: string) => copied.push(text) > 0 }));

const service = useServiceFixtures();
const OWNER = { user_id: 'u1', token: 'x' };
const WATCHER = { user_id: 'u2', token: 'y' };
const calls = (method: string, suffix: string) => service.requests.filter((r) => r.method === method && r.url.pathname.endsWith(suffix));
const detail = (user: Record<string, unknown>) =>
  renderPage(<InspirationDetailPage />, { path: '/app/agent/wf-agent-gpu', route: '/app/agent/:id', user });

afterEach(() => {
  copied.length = 0;
});

test('the owner sees the GPU server tab selected, the SSH command, a masked copyable password and one console entry per command', async () => {
  const view = detail(OWNER);
  const gpuTab = await screen.findByRole('tab', { name: 'GPU Server' });
  await waitFor(() => expect(gpuTab.getAttribute('aria-selected')).toBe('true'));
  expect(screen.queryByRole('tab', { name: /literature/i })).toBeNull();
  expect(screen.getByText('ssh -p 30022 root@gpu.example.org')).toBeTruthy();
  expect(screen.getByLabelText('Password').textContent).toBe('••••••••');
  expect(view.container.innerHTML).not.toContain('agent-root-pw-9');
  fireEvent.click(screen.getByRole('button', { name: 'Copy Password' }));
  expect(copied).toEqual(['agent-root-pw-9']);

  const consoleBox = screen.getByRole('region', { name: 'Console' });
  await within(consoleBox).findByText('df -h');
  expect(within(consoleBox).getAllByText('nvidia-smi')).toHaveLength(1);
  expect(within(consoleBox).getByText(/GPU 0: RTX 4090\s+Driver 550/)).toBeTruthy();
  expect(within(consoleBox).getByText('warning: low memory').className).toBe('tsr-stderr');
  expect(within(consoleBox).queryByText('ignored setup output')).toBeNull();

  fireEvent.click(screen.getByRole('tab', { name: 'Research Plan' }));
  expect(await screen.findByRole('heading', { name: 'Research plan' })).toBeTruthy();
});

describe('a download that fails says so', () => {
  // The content host answers the preview with the file, and the download as the case says.
  const FILE = 'https://oss.example.org/w/plan.md';
  const PLAN = 'https://oss.example.org/w/research-plan.md';
  const answer = (status: number | 'no answer') => (status === 'no answer' ? HttpResponse.error() : new HttpResponse('not here', { status }));
  afterEach(() => i18n.changeLanguage('en'));

  it.each<[string, 'en' | 'zh', 'plan' | 'preview', number | 'no answer', string]>([
    ['the research plan refused', 'en', 'plan', 404, 'Download failed: the file server answered with status 404.'],
    ['a previewed file not reached', 'en', 'preview', 'no answer', 'Download failed: the file could not be reached. Check the connection and retry.'],
    ['the research plan refused, in Chinese', 'zh', 'plan', 500, '下载失败：文件服务器返回了状态码 500。'],
    ['a previewed file not reached, in Chinese', 'zh', 'preview', 'no answer', '下载失败：无法连接到文件，请检查网络后重试。'],
  ])('%s', async (_case, language, panel, status, notice) => {
    await i18n.changeLanguage(language);
    const downloads: string[] = [];
    service.server.use(
      http.get(PLAN, () => {
        downloads.push(PLAN);
        return answer(status);
      }),
      // The preview reads the file once; the download after it gets the case's answer.
      http.get(FILE, () => new HttpResponse('# Plan file\n\nStep one.', { status: 200 }), { once: true }),
      http.get(FILE, () => {
        downloads.push(FILE);
        return answer(status);
      }),
    );
    detail(OWNER);
    const tabs = { plan: language === 'en' ? 'Research Plan' : '研究方案', files: language === 'en' ? 'File Browser' : '文件浏览' };
    const download = language === 'en' ? 'Download' : '下载';
    if (panel === 'plan') {
      fireEvent.click(await screen.findByRole('tab', { name: tabs.plan }));
      await screen.findByRole('heading', { name: 'Research plan' });
    } else {
      fireEvent.click(await screen.findByRole('tab', { name: tabs.files }));
      fireEvent.click(await screen.findByText('plan.md'));
      await screen.findByRole('heading', { name: 'Plan file' });
    }
    const shown = document.querySelector<HTMLElement>(panel === 'plan' ? '.tsr-research-plan' : '.tsr-file-preview')!;
    fireEvent.click(within(shown).getByRole('button', { name: download }));
    expect(await screen.findByText(notice)).toBeTruthy();
    expect(downloads).toEqual([panel === 'plan' ? PLAN : FILE]);
  });
});

test('a watcher sees the server without its SSH access or the owner actions', async () => {
  const view = detail(WATCHER);
  await screen.findByRole('tab', { name: 'GPU Server' });
  expect(screen.queryByText('ssh -p 30022 root@gpu.example.org')).toBeNull();
  expect(screen.queryByRole('button', { name: 'Resume' })).toBeNull();
  expect(screen.queryByRole('button', { name: 'Share' })).toBeNull();
  expect(view.container.innerHTML).not.toContain('agent-root-pw-9');
});

test('Resume posts the run task, announces the workflow and reloads it', async () => {
  const announced: unknown[] = [];
  const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.refreshInspirationList, (payload: unknown) => announced.push(payload));
  try {
    detail(OWNER);
    fireEvent.click(await screen.findByRole('button', { name: 'Resume' }));
    await waitFor(() => expect(calls('POST', '/universal-agent/resume')).toHaveLength(1));
    expect(JSON.parse(calls('POST', '/universal-agent/resume')[0].body)).toEqual({ pausedTaskId: 'task-gpu' });
    await waitFor(() => expect(announced).toContainEqual({ workflowId: 'wf-agent-gpu' }));
    await waitFor(() => expect(calls('GET', '/paperbypass/workflows/wf-agent-gpu').length).toBeGreaterThanOrEqual(2));
  } finally {
    subscription.unsubscribe();
  }
});

test('Share turns sharing on, copies the page address and refreshes without starting the workspace over', async () => {
  detail(OWNER);
  const planTab = await screen.findByRole('tab', { name: 'Research Plan' });
  fireEvent.click(planTab);
  await waitFor(() => expect(planTab.getAttribute('aria-selected')).toBe('true'));
  const workspace = document.querySelector('.tsr-agent-workspace');
  expect(workspace).not.toBeNull();
  // The refresh's answer is held back until the workspace has been looked at while it is pending.
  let release = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  let refreshes = 0;
  service.server.use(
    http.get(`${SERVICE_BASE}/api/v1/paperbypass/workflows/wf-agent-gpu`, async () => {
      refreshes += 1;
      await held;
      return fixtureResponse(fixtureByName('agent-detail-gpu'));
    }),
  );
  fireEvent.click(screen.getByRole('button', { name: 'Share' }));
  await waitFor(() => expect(calls('PATCH', '/sharing')).toHaveLength(1));
  expect(JSON.parse(calls('PATCH', '/sharing')[0].body)).toEqual({ shared: true });
  await waitFor(() => expect(copied).toEqual([`${window.location.origin}${window.location.pathname}`]));
  await waitFor(() => expect(refreshes).toBe(1));
  expect(document.querySelector('.tsr-agent-workspace')).toBe(workspace);
  release();
  expect(await screen.findByRole('button', { name: 'Unshare' })).toBeTruthy();
  // The tab the user chose and the conversation stay mounted.
  expect(document.querySelector('.tsr-agent-workspace')).toBe(workspace);
  expect(screen.getByRole('tab', { name: 'Research Plan' })).toBe(planTab);
  expect(planTab.getAttribute('aria-selected')).toBe('true');
});

// Top-level folders open after a load; deeper ones wait for a click.
test.each([
  ['plan.md', 'markdown', /^https:\/\/oss\.example\.org\/w\/plan\.md\?t=\d+$/],
  ['rows.jsonl', 'json', /^https:\/\/oss\.example\.org\/w\/rows\.jsonl\?sig=abc&t=\d+$/],
  ['notes.txt', 'unsupported', undefined],
])('clicking %s asks for a %s preview', async (name, type, address) => {
  const previews: { type: string; url?: string }[] = [];
  const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.openFilePreview, (payload: unknown) => previews.push(payload as { type: string; url?: string }));
  try {
    const view = detail(OWNER);
    fireEvent.click(await screen.findByRole('tab', { name: 'File Browser' }));
    await waitFor(() => expect(view.container.querySelector('.tsr-file-tree')).not.toBeNull());
    const files = within(view.container.querySelector('.tsr-file-tree') as HTMLElement);
    if (name === 'rows.jsonl') fireEvent.click(files.getByRole('button', { name: /data/ }));
    fireEvent.click(await files.findByText(name));
    expect(previews).toHaveLength(1);
    expect(previews[0].type).toBe(type);
    if (address) expect(previews[0].url).toMatch(address);
    else expect(previews[0].url).toBeUndefined();
  } finally {
    subscription.unsubscribe();
  }
});

test('the file browser opens every top-level folder after each load, besides the folders the user opened', async () => {
  const view = detail(OWNER);
  fireEvent.click(await screen.findByRole('tab', { name: 'File Browser' }));
  await waitFor(() => expect(view.container.querySelector('.tsr-file-tree')).not.toBeNull());
  const tree = () => within(view.container.querySelector('.tsr-file-tree') as HTMLElement);
  const folder = (name: string) => tree().getByRole('button', { name: new RegExp(`^. ${name}$`) });
  const rowOf = (name: string) => tree().getByText(name).closest('li') as HTMLElement;

  expect(folder('outputs').getAttribute('aria-expanded')).toBe('true');
  expect(folder('data').getAttribute('aria-expanded')).toBe('false');
  expect(tree().queryByText('rows.jsonl')).toBeNull();
  expect([rowOf('notes.txt').style.paddingLeft, rowOf('plan.md').style.paddingLeft]).toEqual(['0px', '20px']);

  // The user opens the nested folder and closes the top-level one; a refresh opens the top level again
  // and keeps the nested folder open.
  fireEvent.click(folder('data'));
  expect(rowOf('rows.jsonl').style.paddingLeft).toBe('40px');
  fireEvent.click(folder('outputs'));
  expect(tree().queryByText('plan.md')).toBeNull();
  fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
  await waitFor(() => expect(calls('GET', '/paperbypass/files/workflow-directory')).toHaveLength(2));
  await waitFor(() => expect(folder('outputs').getAttribute('aria-expanded')).toBe('true'));
  expect(folder('data').getAttribute('aria-expanded')).toBe('true');
  expect(tree().getByText('rows.jsonl')).toBeTruthy();
});

describe('features tab', () => {
  const render = (status: string | null, isOwner: boolean) => {
    const sent: unknown[] = [];
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.sendInspirationMessage, (text: unknown) => sent.push(text));
    renderPage(<Features status={status} isOwner={isOwner} />);
    return { sent, done: () => subscription.unsubscribe() };
  };

  test.each([
    ['the owner of a running workflow', 'running', true, ['I want to start paper reproduction research']],
    ['a watcher', 'running', false, []],
    ['the owner of a paused workflow', 'paused', true, []],
  ])('%s clicking the reproduction card sends %j', (_name, status, isOwner, expected) => {
    const { sent, done } = render(status, isOwner);
    try {
      const card = screen.getByRole('button', { name: /Paper Reproduction/ }) as HTMLButtonElement;
      expect(card.disabled).toBe(status !== 'running');
      fireEvent.click(card);
      expect(sent).toEqual(expected);
    } finally {
      done();
    }
  });

  test('the cards stand in order with their texts', () => {
    const { done } = render('running', true);
    try {
      expect(screen.getAllByRole('button').map((card) => card.querySelector('strong')!.textContent)).toEqual([
        'Inspiration Discovery',
        'Paper Reproduction',
        'Literature Review',
        'GPU Config',
      ]);
    } finally {
      done();
    }
  });
});

test('a workflow whose artifacts are only literature shows just Features on the right', async () => {
  const { AgentWorkspace } = await import('./AgentWorkspace');
  renderPage(<AgentWorkspace workflowId="w" status="running" artifacts={[{ id: 'l', type: 'literature' }]} taskId={null} isOwner chat={null} />);
  const right = document.querySelector('.tsr-agent-artifacts') as HTMLElement;
  expect(within(right).getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Features']);
});

describe('in a narrow window', () => {
  const wide = window.innerWidth;
  const setWidth = (value: number) => Object.defineProperty(window, 'innerWidth', { configurable: true, value });
  beforeEach(() => setWidth(600));
  afterEach(() => setWidth(wide));

  test('the right-hand tabs follow the left ones in one group, the newest artifact shown and the conversation kept', async () => {
    service.answerWithFixture('agent-search-history-running');
    service.answerWithFixture('agent-search-resume');
    const view = renderPage(<InspirationDetailPage />, { path: '/app/agent/wf-agent-search', route: '/app/agent/:id', user: OWNER });
    const results = await screen.findByRole('tab', { name: 'Search Results' });
    await waitFor(() => expect(results.getAttribute('aria-selected')).toBe('true'));
    expect(screen.getAllByRole('tablist')).toHaveLength(1);
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual(['Chatbox', 'File Browser', 'Features', 'Research Plan', 'Search Results']);
    expect(screen.getByRole('tab', { name: 'Search Results' }).querySelector('[title]')?.getAttribute('title')).toBe('graph attention for molecules');
    await screen.findByText('Equivariant Message Passing');

    const chat = view.container.querySelector('.tsr-agent-main .ant-tabs-tabpane') as HTMLElement;
    fireEvent.click(screen.getByRole('tab', { name: 'Chatbox' }));
    expect(screen.getByRole('tab', { name: 'Chatbox' }).getAttribute('aria-selected')).toBe('true');
    // Leaving the search panel ends it; the conversation's pane is the same element as before.
    await waitFor(() => expect(screen.queryByText('Equivariant Message Passing')).toBeNull());
    expect(view.container.querySelector('.tsr-agent-main .ant-tabs-tabpane')).toBe(chat);
  });
});
