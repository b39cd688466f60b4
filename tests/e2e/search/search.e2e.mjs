// Search journeys in headless Chromium against the built workspace and the stand-in service:
// a typed question on "/app/search" reaches its session page and runs to its end; a quick-search
// session lists, pages, likes and dislikes.
//
//   node search.e2e.mjs [repo] [--dist DIR] [--shots DIR]
import { assert, launchPersistent, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder } from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const shot = screenshots(option('--shots'));
const SIGNED_IN_TOKEN = await signedInToken(repo);

const DEEP = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const QUICK = '7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';

const { test, finish } = suite('search');
const { server, url: origin, log } = await startStandIn(repo, { port: Number(option('--port') ?? 0), staticRoot: dist });
const userDataDir = tempFolder('tsr-e2e-search-');
let context;
try {
  context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });

  // The stand-in answers several recorded runs on one path: the journey picks them by name.
  let sessionFixture = 'search-session-new';
  await context.route(`${origin}/api/**`, async (route) => {
    const request = route.request();
    const { pathname } = new URL(request.url());
    const body = request.postData() ? JSON.parse(request.postData()) : {};
    const pick = {
      '/api/v1/search/completions': 'search-deep-run',
      '/api/v1/search/session/new': sessionFixture,
      '/api/v1/search/sessions/list': 'search-sessions-list',
      '/api/v1/search/history': body.session_id === QUICK ? 'search-history-empty' : 'search-history',
      '/api/v1/search/quick-search': body.page === 1 ? 'quick-search-page-1' : 'quick-search-page-2',
    }[pathname];
    await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
  });

  async function openPage(address, { lang = 'en' } = {}) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    // A stored session as sign-in leaves it: the start refreshes it once against the stand-in.
    await storeSignIn(page, { token: SIGNED_IN_TOKEN, lang });
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    return { page, problems };
  }

  await test('a typed question on "/app/search" reaches its session page and runs to its end', async () => {
    const { page, problems } = await openPage('/app/search');
    const box = page.getByRole('textbox', { name: 'Search question' });
    await box.waitFor({ timeout: 10_000 });
    await shot(page, 'entry-en');
    await box.fill('graph neural networks for molecules');
    await box.press('Enter');
    await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 10_000 });
    await page.waitForSelector('[data-task-status="2"]', { timeout: 10_000 });
    assert(!page.url().includes('q='), `the question stays in the address: ${page.url()}`);
    // The step bar sums up the ended run; its panel lists every step as done.
    const bar = page.locator('.tsr-step-bar-text');
    await bar.waitFor({ timeout: 5_000 });
    assert((await bar.textContent()) === 'Searching & Validating: Verify paper ver-2', `step bar: ${await bar.textContent()}`);
    await page.getByRole('button', { name: 'Zoom' }).click();
    const steps = page.locator('.tsr-step-bar-list li');
    const statuses = await steps.evaluateAll((items) => items.map((li) => li.getAttribute('data-status')));
    assert(statuses.length >= 3 && statuses.every((status) => status === 'done'), `step statuses: ${statuses}`);
    const titles = await steps.allTextContents();
    assert(titles[0] === 'Understanding Questions', `first step: ${titles[0]}`);
    assert(titles.includes('Analysing Questions: Verify paper ver-1'), `steps: ${titles.join(' | ')}`);
    // The verified papers, as a list and as a table.
    await page.locator('.tsr-verifier-item[data-run-id="ver-1"]').waitFor({ timeout: 5_000 });
    // The signed-in entry screen asked for the feed preferences: sources, the user's settings, preset tags.
    for (const feedPath of ['/api/v1/aifeed/paper/sources', '/api/v1/aifeed/user/config', '/api/v1/search/tags']) {
      assert(log.some((entry) => entry.path === feedPath), `the entry screen did not ask for ${feedPath}`);
    }
    await shot(page, 'session-deep');
    await page.getByRole('button', { name: 'Table', exact: true }).click();
    // The table shows what the list shows: the one paper that passed (ver-2's verdict is "No").
    await page.locator('.tsr-search-table .tsr-table-title').first().waitFor({ timeout: 5_000 });
    const tableTitles = await page.locator('.tsr-search-table .tsr-table-title').allTextContents();
    assert(tableTitles.length === 1 && tableTitles[0].includes('Verify paper ver-1'), `table rows: ${tableTitles.join(' | ')}`);
    await shot(page, 'session-deep-table');
    await page.getByRole('button', { name: 'List', exact: true }).click();
    await page.locator('.tsr-verifier-item').first().waitFor({ timeout: 5_000 });
    const asked = log.filter((entry) => entry.path === '/api/v1/search/completions');
    assert(asked.length === 1, `expected one question, got ${asked.length}`);
    assert(JSON.parse(asked[0].body).message === 'graph neural networks for molecules', 'the question text');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('the entry screen in Chinese', async () => {
    const { page } = await openPage('/app/search', { lang: 'zh' });
    await page.getByText('今天想读哪篇论文').waitFor({ timeout: 10_000 });
    await shot(page, 'entry-zh');
    await page.close();
  });

  await test('a quick-search session lists, pages, likes and dislikes', async () => {
    const { page, problems } = await openPage(`/app/search/${QUICK}`);
    const items = page.locator('.tsr-quick-item');
    await items.first().waitFor({ timeout: 10_000 });
    assert((await items.count()) === 20, `first page: ${await items.count()}`);
    const unsafe = page.getByRole('link', { name: '<b>Unsafe</b> link result' });
    assert((await unsafe.getAttribute('href')) === '#', 'a javascript: link is not followed');
    await shot(page, 'quick-page-1');
    await page.locator('#quick-search-container').evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await page.getByText('No more data').waitFor({ timeout: 10_000 });
    assert((await items.count()) === 35, `after the second page: ${await items.count()}`);
    const first = items.first();
    await first.getByRole('button', { name: 'Like', exact: true }).click();
    await page.waitForFunction(() => document.querySelector('.tsr-quick-item button[aria-pressed="true"]'));
    await first.getByRole('button', { name: 'Dislike', exact: true }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Confirm' }).click();
    await page.waitForFunction(
      () => document.querySelectorAll('.tsr-quick-item')[0].querySelectorAll('button[aria-pressed="true"]')[0]?.textContent === 'Dislike',
    );
    const votes = log.filter((entry) => entry.path === '/api/v1/search/quick-search/vote').map((entry) => JSON.parse(entry.body).vote);
    assert(JSON.stringify(votes) === '[1,-1]', `votes sent: ${JSON.stringify(votes)}`);
    const pages = log.filter((entry) => entry.path === '/api/v1/search/quick-search').map((entry) => JSON.parse(entry.body));
    assert(pages.every((p) => p.session_id === QUICK), 'every page asks for the same session');
    await shot(page, 'quick-voted');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
