// The agent workspace of the built pages in headless Chromium against the stand-in: a recorded
// workflow's panels with its search results (a running round resumed), a file preview, a GPU
// server's SSH details with the password never on the page, the narrow layout, the Chinese texts, and
// a conversation stream that fails.
// Options: --port <n> (default 18630), --shots <folder> for screenshots.
import { assert, assertEqual, launchPersistent, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder } from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const shot = screenshots(option('--shots'));
const SIGNED_IN_TOKEN = await signedInToken(repo);
const OWNER = { name: 'Ada', user_id: 'u1', team_id: 't-1' };
const AGENT_SESSION = '6a1d3b9f-2c4e-4f70-8b1a-3c5d7e9f1a2b';

const { test, finish } = suite('agent-workspace');

// The agent's search session answers with a round left running, and its resume stream.
const prefer = ['agent-search-history-running', 'agent-search-resume'];
const { server, url: origin, log } = await startStandIn(repo, { port: Number(option('--port') ?? 18630), staticRoot: dist, prefer });
const userDataDir = tempFolder('tsr-e2e-agent-workspace-');
let context;
try {
  context = await launchPersistent(repo, userDataDir, { viewport: { width: 1440, height: 900 } });
  // The workflow's files live on the content host: answered inside the browser, never fetched.
  await context.route('https://oss.example.org/**', (route) =>
    route.fulfill({ status: 200, contentType: 'text/markdown', body: '# Plan file\n\nStep one: collect molecules.' }),
  );

  async function openPage(address, { lang = 'en', width = 1440 } = {}) {
    const page = await context.newPage();
    await page.setViewportSize({ width, height: 900 });
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await storeSignIn(page, { token: SIGNED_IN_TOKEN, user: OWNER, lang });
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    return { page, problems };
  }
  const posts = (suffix) => log.filter((entry) => entry.method === 'POST' && entry.path.endsWith(suffix)).map((entry) => JSON.parse(entry.body || 'null'));
  const tabNames = (page, group) => page.locator(`${group} > .ant-tabs-nav [role="tab"]`).allTextContents();

  await test('a recorded workflow shows its panels, the resumed search results and a file preview', async () => {
    const { page, problems } = await openPage('/app/agent/wf-agent-search');
    await page.getByRole('tab', { name: 'Search Results', selected: true }).waitFor({ timeout: 30_000 });
    assertEqual(await tabNames(page, '.tsr-agent-main'), ['Chatbox', 'File Browser'], 'left tabs');
    assertEqual(await tabNames(page, '.tsr-agent-artifacts'), ['Features', 'Research Plan', 'Search Results'], 'right tabs');
    const results = page.locator('.tsr-search-results');
    await results.getByText('Equivariant Message Passing').waitFor({ timeout: 30_000 });
    assertEqual(
      await results.locator('.tsr-verifier-item__title').allTextContents(),
      ['Equivariant Message Passing', 'Graph Attention Networks', 'Molecular Graph Transformers'],
      'verified papers',
    );
    assertEqual(posts('/search/completions'), [{ session_id: AGENT_SESSION, refresh: 'agent-root-1' }], 'resume request');
    await shot(page, 'search-results');

    await page.getByRole('tab', { name: 'Research Plan' }).click();
    await page.getByRole('heading', { name: 'Search plan' }).waitFor({ timeout: 40_000 });
    await page.getByRole('tab', { name: 'File Browser' }).click();
    await page.locator('.tsr-file-tree').getByText('plan.md').click({ timeout: 30_000 });
    await page.getByRole('tab', { name: 'Preview', selected: true }).waitFor({ timeout: 40_000 });
    await page.getByRole('heading', { name: 'Plan file' }).waitFor({ timeout: 30_000 });
    await shot(page, 'preview');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('the owner of a GPU server sees its SSH command and a masked password, never the password itself', async () => {
    const { page, problems } = await openPage('/app/agent/wf-agent-gpu');
    await page.getByRole('tab', { name: 'GPU Server', selected: true }).waitFor({ timeout: 30_000 });
    await page.getByText('ssh -p 30022 root@gpu.example.org').waitFor({ timeout: 40_000 });
    assertEqual(await page.getByLabel('Password', { exact: true }).textContent(), '••••••••', 'shown password');
    await page.locator('.tsr-ssh-console').getByText('nvidia-smi').waitFor({ timeout: 30_000 });
    assert(!(await page.content()).includes('agent-root-pw-9'), 'the root password reached the page');
    await shot(page, 'gpu');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('in a narrow window the right-hand tabs join the left group', async () => {
    const { page, problems } = await openPage('/app/agent/wf-agent-search', { width: 600 });
    await page.getByRole('tab', { name: 'Search Results', selected: true }).waitFor({ timeout: 30_000 });
    assert((await page.locator('.tsr-agent-artifacts').count()) === 0, 'a second tab group is shown');
    assertEqual(await tabNames(page, '.tsr-agent-main'), ['Chatbox', 'File Browser', 'Features', 'Research Plan', 'Search Results'], 'tabs');
    await page.locator('.tsr-search-results').getByText('Graph Attention Networks').waitFor({ timeout: 30_000 });
    await shot(page, 'narrow');
    await page.getByRole('tab', { name: 'Chatbox' }).click();
    await page.getByRole('tab', { name: 'Chatbox', selected: true }).waitFor({ timeout: 40_000 });
    await shot(page, 'narrow-chat');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('in Chinese the workspace speaks Chinese', async () => {
    const { page, problems } = await openPage('/app/agent/wf-agent-gpu', { lang: 'zh' });
    await page.getByRole('tab', { name: 'GPU 服务器', selected: true }).waitFor({ timeout: 30_000 });
    assertEqual(await tabNames(page, '.tsr-agent-main'), ['对话', '文件浏览'], 'left tabs');
    assertEqual(await tabNames(page, '.tsr-agent-artifacts'), ['功能', '研究方案', 'GPU 服务器'], 'right tabs');
    await page.getByText('GPU 实例控制台').waitFor();
    await shot(page, 'zh-gpu');
    await page.getByRole('tab', { name: '功能' }).click();
    await shot(page, 'zh-features');
    await page.getByRole('tab', { name: '文件浏览' }).click();
    await page.locator('.tsr-file-tree').waitFor({ timeout: 30_000 });
    await shot(page, 'zh-files');
    const search = await openPage('/app/agent/wf-agent-search', { lang: 'zh' });
    await search.page.getByRole('tab', { name: '检索结果', selected: true }).waitFor({ timeout: 30_000 });
    await search.page.locator('.tsr-search-results .tsr-verifier-item').first().waitFor({ timeout: 30_000 });
    await shot(search.page, 'zh-search');
    assert(problems.length === 0 && search.problems.length === 0, [...problems, ...search.problems].join('\n'));
    await search.page.close();
    await page.close();
  });
  // The activity stream answered in a failing way once (the stand-in's named answer), then as
  // recorded: the bar names the cause in the page's language, and Refresh and Retry follows the run.
  const streamFailures = [
    ['failure-rate-limited', 'en', 'The service could not send the conversation', 'You have reached your usage limit. Please try again later. The service answered with status 429.'],
    ['failure-html-page', 'en', 'The conversation could not be read', 'The service sent an answer that is not a conversation stream.'],
    ['agent-activities-cr-only', 'en', 'The conversation could not be read', 'The service sent an answer that is not a conversation stream.'],
    ['failure-server-error', 'zh', '服务未能发送对话', '服务返回了状态码 500。'],
  ];
  await test('a failing conversation stream names its cause, and Refresh and Retry follows the run', async () => {
    for (const [fixture, lang, title, detail] of streamFailures) {
      const { page, problems } = await openPage('/app/agent/wf-agent-search', { lang });
      await page.route('**/universal-agent/activities/stream', (route) => route.continue({ headers: { ...route.request().headers(), 'x-fixture': fixture } }), {
        times: 1,
      });
      await page.reload({ waitUntil: 'load' });
      const bar = page.getByRole('alert').filter({ hasText: title });
      await bar.getByText(detail, { exact: true }).waitFor({ timeout: 30_000 });
      const log = page.getByRole('log');
      assertEqual(await log.locator('.tsr-chat-message').count(), 0, `${fixture}: messages`);
      assert(!(await page.getByText('Unable to connect to network').count()), `${fixture}: the network was blamed`);
      await shot(page, `stream-${fixture}-${lang}`);
      await bar.getByRole('button', { name: lang === 'zh' ? '刷新并重试' : 'Refresh and Retry' }).click();
      await log.getByText('Reproduce the GAT paper').waitFor({ timeout: 30_000 });
      assertEqual(await bar.count(), 0, `${fixture}: the bar stayed`);
      assert(problems.length === 0, problems.join('\n'));
      await page.close();
    }
  });
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
