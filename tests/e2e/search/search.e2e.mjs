// Search journeys in headless Chromium against the built workspace and the stand-in service:
// a typed question on "/app/search" reaches its session page and runs to its end; a run with a cited
// answer and two perfect papers offers its citations, the review launch, the share link and a
// Re-Search of an edited task; a verified paper added to the library keeps its library mark;
// filters that hide every paper say so until "Clear filters"; a run cut or stopped before its end
// reads as interrupted, in the list and in the table; a quick-search session lists, pages, likes
// and dislikes.
//
//   node search.e2e.mjs [repo] [--dist DIR] [--shots DIR]
import { assert, assertEqual, launchPersistent, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder, until } from '../lib/browser.mjs';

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
  let completionFixture = 'search-deep-run';
  let historyFixture = 'search-history';
  await context.route(`${origin}/api/**`, async (route) => {
    const request = route.request();
    const { pathname } = new URL(request.url());
    const body = request.postData() ? JSON.parse(request.postData()) : {};
    const pick = {
      '/api/v1/search/completions': completionFixture,
      '/api/v1/search/session/new': sessionFixture,
      '/api/v1/search/sessions/list': 'search-sessions-list',
      '/api/v1/search/history': body.session_id === QUICK ? 'search-history-empty' : historyFixture,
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
    // Each case starts with no run booked as pending: the pages of one browser share their storage,
    // and a run an earlier case left unfinished would otherwise be resumed when its session opens.
    await page.addInitScript(() => localStorage.removeItem('tsr_session_todo'));
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    return { page, problems };
  }

  await test('a typed question on "/app/search" reaches its session page and runs to its end', async () => {
    const { page, problems } = await openPage('/app/search');
    const box = page.getByRole('textbox', { name: 'Search question' });
    await box.waitFor({ timeout: 30_000 });
    await shot(page, 'entry-en');
    await box.fill('graph neural networks for molecules');
    await box.press('Enter');
    await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 30_000 });
    await page.waitForSelector('[data-task-status="2"]', { timeout: 30_000 });
    assert(!page.url().includes('q='), `the question stays in the address: ${page.url()}`);
    // The step bar says how the ended run went; its panel lists every step as done.
    const bar = page.locator('.tsr-step-bar-text');
    await bar.waitFor({ timeout: 40_000 });
    assert((await bar.textContent()) === 'Search Completed', `step bar: ${await bar.textContent()}`);
    await page.getByRole('button', { name: 'Show steps' }).click();
    const steps = page.locator('.tsr-step-bar-list li');
    const statuses = await steps.evaluateAll((items) => items.map((li) => li.getAttribute('data-status')));
    assert(statuses.length >= 3 && statuses.every((status) => status === 'done'), `step statuses: ${statuses}`);
    const titles = await steps.allTextContents();
    assert(titles[0] === 'Understanding Questions', `first step: ${titles[0]}`);
    assert(titles.includes('Analysing Questions: Verify paper ver-1'), `steps: ${titles.join(' | ')}`);
    // The verified papers, as a list and as a table.
    await page.locator('.tsr-verifier-item[data-run-id="ver-1"]').waitFor({ timeout: 40_000 });
    // The signed-in entry screen asked for the feed preferences: sources, the user's settings, preset tags.
    for (const feedPath of ['/api/v1/aifeed/paper/sources', '/api/v1/aifeed/user/config', '/api/v1/search/tags']) {
      assert(log.some((entry) => entry.path === feedPath), `the entry screen did not ask for ${feedPath}`);
    }
    await shot(page, 'session-deep');
    await page.getByRole('button', { name: 'Table', exact: true }).click();
    // The table shows what the list shows: the one paper that passed (ver-2's verdict is "No").
    await page.locator('.tsr-search-table .tsr-table-title').first().waitFor({ timeout: 40_000 });
    const tableTitles = await page.locator('.tsr-search-table .tsr-table-title').allTextContents();
    assert(tableTitles.length === 1 && tableTitles[0].includes('Verify paper ver-1'), `table rows: ${tableTitles.join(' | ')}`);
    // The row shows its match level; ticking it selects the paper for the toolbar's actions.
    const row = page.locator('.tsr-search-table .ant-table-row').filter({ hasText: 'Verify paper ver-1' });
    assert((await row.textContent()).includes('Perfect'), `match level: ${await row.textContent()}`);
    assert(await page.getByRole('button', { name: 'AI Survey' }).isEnabled(), '"AI Survey" is enabled in Table view');
    await row.getByRole('checkbox', { name: 'Select paper' }).check();
    await page.getByText('1 selected').waitFor({ timeout: 20_000 });
    assert(await page.getByRole('button', { name: 'Add to Library' }).isVisible(), 'the toolbar offers Add to Library');
    await shot(page, 'session-deep-table');
    await page.getByRole('checkbox', { name: 'Select all papers' }).uncheck();
    await page.getByText('1 selected').waitFor({ state: 'detached', timeout: 20_000 });
    await page.getByRole('button', { name: 'List', exact: true }).click();
    await page.locator('.tsr-verifier-item').first().waitFor({ timeout: 40_000 });
    const asked = log.filter((entry) => entry.path === '/api/v1/search/completions');
    assert(asked.length === 1, `expected one question, got ${asked.length}`);
    assert(JSON.parse(asked[0].body).message === 'graph neural networks for molecules', 'the question text');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('a verified paper added to the library carries the library mark, also after a reload', async () => {
    const { page, problems } = await openPage(`/app/search/${DEEP}`);
    const card = page.locator('.tsr-verifier-item[data-run-id="ver-1"]');
    await card.waitFor({ timeout: 30_000 });
    const before = log.length;
    await card.getByRole('button', { name: 'Add to Library' }).click();
    const dialog = page.getByRole('dialog', { name: 'Add to Library' });
    await dialog.getByRole('combobox').click();
    await page.getByTitle('Graphs').click();
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await card.getByRole('button', { name: 'In Library' }).waitFor({ timeout: 30_000 });
    await until(() => log.slice(before).some((entry) => entry.path === '/api/v1/search/message/vote'), 'the library mark is sent');
    const marks = log.slice(before).filter((entry) => entry.path === '/api/v1/search/message/vote').map((entry) => JSON.parse(entry.body));
    assertEqual(marks.length, 1, 'one request for the mark');
    assertEqual(marks[0].attr, 'in_library', 'the mark is the library mark');
    assertEqual(marks[0].vote, 1, 'the mark value');
    assertEqual(await card.getByRole('button', { name: 'Like', exact: true }).getAttribute('aria-pressed'), 'false', 'the paper is not liked');
    await shot(page, 'session-deep-in-library');
    // The service keeps the mark: the history answered after a reload carries it.
    historyFixture = 'search-history-in-library';
    await page.reload({ waitUntil: 'load' });
    await page.locator('.tsr-verifier-item[data-run-id="ver-1"]').getByRole('button', { name: 'In Library' }).waitFor({ timeout: 30_000 });
    historyFixture = 'search-history';
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('filters that hide every paper say so, keep the status line, and "Clear filters" brings the papers back', async () => {
    for (const layout of ['List', 'Table']) {
      const { page, problems } = await openPage(`/app/search/${DEEP}`);
      const paper = layout === 'List' ? page.locator('.tsr-verifier-item[data-run-id="ver-1"]') : page.locator('.tsr-search-table .tsr-table-title');
      await page.waitForSelector('[data-task-status="2"]', { timeout: 30_000 });
      await page.getByRole('button', { name: layout, exact: true }).click();
      await paper.first().waitFor({ timeout: 30_000 });
      await page.getByRole('button', { name: 'Filter' }).click();
      await page.locator('.tsr-filter label', { hasText: 'Perfect' }).click();
      await page.locator('.tsr-filter').getByRole('button', { name: 'Apply' }).click();
      await page.getByText('No results match the filters').waitFor({ timeout: 20_000 });
      assertEqual(await paper.count(), 0, `${layout}: papers shown through the filters`);
      assertEqual(await page.getByText('no information directly related', { exact: false }).count(), 0, `${layout}: "nothing found"`);
      const head = (await page.locator('.tsr-verifier-round__head').first().textContent()).trim();
      assert(/^Search CompletedSearched 7Verfied 7Tokens \d+$/.test(head), `${layout}: status line ${head}`);
      assertEqual(await page.locator('.tsr-search-tool .ant-badge .ant-scroll-number').getAttribute('title'), '0', `${layout}: filter badge`);
      await shot(page, `session-filtered-out-${layout.toLowerCase()}`);
      await page.getByRole('button', { name: 'Clear filters' }).click();
      await paper.first().waitFor({ timeout: 20_000 });
      assertEqual(await page.getByText('No results match the filters').count(), 0, `${layout}: the notice after clearing`);
      // The layout is kept in the browser's storage: the later cases start from the list.
      if (layout !== 'List') await page.getByRole('button', { name: 'List', exact: true }).click();
      assert(problems.length === 0, problems.join('\n'));
      await page.close();
    }
  });

  await test('a cited run: citation icons, "AI Survey" with two perfect papers, the share link, Re-Search', async () => {
    // The page reloads the stored history around the run: it answers the same recorded run.
    completionFixture = 'search-deep-run-cited';
    historyFixture = 'search-history-cited';
    sessionFixture = 'search-session-new';
    const before = log.length;
    const { page, problems } = await openPage('/app/search');
    const box = page.getByRole('textbox', { name: 'Search question' });
    await box.waitFor({ timeout: 30_000 });
    await box.fill('graph neural networks for molecules');
    await box.press('Enter');
    await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 30_000 });
    await page.waitForSelector('[data-task-status="2"]', { timeout: 30_000 });
    await page.locator('.tsr-verifier-item[data-run-id="ver-2"]').waitFor({ timeout: 40_000 });

    // The streamed answer in the workflow dialog: one icon per kept number, in the markers' order.
    await page.getByRole('button', { name: 'Show steps' }).click();
    await page.getByRole('button', { name: 'Advanced Search' }).click();
    const workflow = page.getByRole('dialog', { name: 'Advanced Search' });
    const icons = workflow.locator('.referenceIcon');
    await icons.first().waitFor({ timeout: 40_000 });
    const numbers = await icons.evaluateAll((all) => all.map((icon) => `${icon.getAttribute('data-reference-id')}:${icon.className}`));
    assertEqual(numbers, ['1:referenceIcon', '2:referenceIcon', '3:referenceIcon citationIcon'], 'reference icons');
    assert((await workflow.textContent()).includes('Message passing networks predict molecular properties'), 'the answer text');
    // A search round is no library chat round: a click on an icon opens no chunk (checked at the end).
    const pagesBefore = context.pages().length;
    await icons.first().click();
    await shot(page, 'session-cited-workflow');

    await workflow.getByRole('button', { name: 'Close' }).click();
    await workflow.waitFor({ state: 'hidden', timeout: 40_000 });

    // "AI Survey" after the end with 2 perfect papers asks first; confirming opens the review.
    const survey = page.getByRole('button', { name: 'AI Survey' });
    assert(await survey.isEnabled(), '"AI Survey" is enabled with perfect papers');
    await survey.click();
    const ask = page.getByRole('dialog').filter({ hasText: 'Few results found. Recommend refining keywords. Generate anyway?' });
    await ask.waitFor({ timeout: 40_000 });
    await shot(page, 'session-cited-survey-ask');
    sessionFixture = 'survey-session-new';
    const [review] = await Promise.all([
      context.waitForEvent('page', { timeout: 30_000 }),
      ask.getByRole('button', { name: 'Yes, Generate Now' }).click(),
    ]);
    await review.waitForURL('**/app/survey/2/d7e8f9a0-1b2c-4d3e-8f4a-5b6c7d8e9f01', { timeout: 30_000 });
    await review.close();
    // The review opened in a page of its own; the dialog's closing animation runs only once the
    // session page is in front again.
    await page.bringToFront();
    const created = log.slice(before).filter((entry) => entry.path === '/api/v1/search/session/new').map((entry) => JSON.parse(entry.body));
    assert(
      created.some((body) => body.category === 'survey' && body.search_session_id === DEEP),
      `review session request: ${JSON.stringify(created)}`,
    );
    await ask.waitFor({ state: 'hidden', timeout: 40_000 });

    // The share link from the toolbar.
    await page.getByRole('button', { name: 'Share', exact: true }).click();
    const link = page.getByRole('dialog', { name: 'Share Link' }).getByRole('textbox', { name: 'Share Link' });
    await page.waitForFunction(() => document.querySelector('input[aria-label="Share Link"]')?.value.includes('/app/shared/'), null, {
      timeout: 40_000,
    });
    assert((await link.inputValue()).includes('/app/shared/share-9f2c'), `share link: ${await link.inputValue()}`);
    await shot(page, 'session-cited-share');
    await page.getByRole('dialog', { name: 'Share Link' }).getByRole('button', { name: 'Close' }).click();

    sessionFixture = 'search-session-new';
    await page.getByRole('button', { name: 'Advanced Search' }).click();
    const reSearch = workflow.getByRole('button', { name: 'Re-Search' });
    assert(!(await reSearch.isEnabled()), 'Re-Search waits for an edit');
    // Edit the first query, then Re-Search: a new session asked with the edited task.
    const firstQuery = workflow.locator('li', { hasText: '# GNN molecular property prediction' });
    await firstQuery.getByRole('button', { name: 'Edit' }).click();
    const editor = page.getByRole('dialog', { name: 'Edit Query' });
    await editor.getByRole('textbox').fill('GNN molecular property benchmarks');
    await editor.getByRole('button', { name: 'OK' }).click();
    await workflow.getByText('# GNN molecular property benchmarks').waitFor({ timeout: 40_000 });
    await reSearch.click();
    await until(
      () => log.slice(before).filter((entry) => entry.path === '/api/v1/search/completions').length === 2,
      'a second question after Re-Search',
      10_000,
    );
    const asked = log.slice(before).filter((entry) => entry.path === '/api/v1/search/completions').map((entry) => JSON.parse(entry.body));
    assertEqual(asked[1].edited_task?.edited_type, 'edit_query', 'edited type');
    assertEqual(asked[1].edited_task?.parent_session, DEEP, 'parent session');
    assert(JSON.stringify(asked[1].edited_task?.task).includes('GNN molecular property benchmarks'), 'the edited query is sent');

    const chunkPages = context.pages().filter((p) => p.url().includes('/app/library/chunks/'));
    assert(chunkPages.length === 0 && context.pages().length <= pagesBefore, 'a citation click in a search round opens nothing');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
    completionFixture = 'search-deep-run';
    historyFixture = 'search-history';
  });

  // A run cut before its end: the page keeps what arrived, says the search was interrupted (never
  // "Search Completed"), sends nothing again on its own, and a new question runs as usual.
  for (const [what, fixture] of [
    ['the stream ends halfway without its done record', 'search-deep-run-cut-clean'],
  ]) {
    await test(`a run cut halfway (${what}) shows as interrupted; asking again works`, async () => {
      sessionFixture = 'search-session-new';
      completionFixture = fixture;
      historyFixture = 'search-history-empty';
      const before = log.length;
      const asked = () => log.slice(before).filter((entry) => entry.path === '/api/v1/search/completions');
      const { page, problems } = await openPage('/app/search');
      const box = page.getByRole('textbox', { name: 'Search question' });
      await box.waitFor({ timeout: 30_000 });
      await box.fill('graph neural networks for molecules');
      await box.press('Enter');
      await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 30_000 });
      const status = page.locator('.tsr-verifier-round__interrupted');
      await status.waitFor({ timeout: 30_000 });
      assertEqual(await status.textContent(), ' Search interrupted', 'round status');
      assertEqual(await page.locator('.tsr-step-bar-text').textContent(), 'Search interrupted', 'headline');
      const note = 'The connection ended before the search finished.';
      await page.getByText(note, { exact: false }).waitFor({ timeout: 20_000 });
      assert((await page.getByText('Search Completed').count()) === 0, 'an interrupted run is not shown as completed');
      assert((await page.getByText('Searching...').count()) === 0, 'an interrupted run is not shown as searching');
      // What arrived stays: the paper verified before the cut.
      await page.locator('.tsr-verifier-item[data-run-id="ver-1"]').waitFor({ timeout: 20_000 });
      // The send control is back (no stop control) and no request went out again on its own.
      await page.getByRole('button', { name: 'Send', exact: true }).waitFor({ timeout: 20_000 });
      assert((await page.getByRole('button', { name: 'Stop', exact: true }).count()) === 0, 'no stop control after the cut');
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      assertEqual(asked().length, 1, 'questions sent after the cut');
      await shot(page, `session-interrupted-${fixture}`);
      // The table says it as the list does, above the papers that arrived; "AI Survey" is as in the list.
      const surveyInList = await page.getByRole('button', { name: 'AI Survey' }).isEnabled();
      await page.getByRole('button', { name: 'Table', exact: true }).click();
      const tableStatus = page.locator('.tsr-table-round-status');
      await tableStatus.locator('.tsr-verifier-round__interrupted').waitFor({ timeout: 20_000 });
      await tableStatus.getByText(note, { exact: false }).waitFor({ timeout: 20_000 });
      await page.locator('.tsr-search-table .tsr-table-title', { hasText: 'Verify paper ver-1' }).waitFor({ timeout: 20_000 });
      assertEqual(await page.getByRole('button', { name: 'AI Survey' }).isEnabled(), surveyInList, '"AI Survey" in Table view');
      await shot(page, `session-interrupted-table-${fixture}`);
      await page.getByRole('button', { name: 'List', exact: true }).click();

      completionFixture = 'search-deep-run';
      await box.fill('graph neural networks for molecules');
      await box.press('Enter');
      await until(() => asked().length === 2, 'the question asked again');
      await page.locator('.tsr-verifier-round__head', { hasText: 'Search Completed' }).waitFor({ timeout: 30_000 });
      assert((await page.locator('.tsr-verifier-round__interrupted').count()) === 0, 'the new run replaced the interrupted state');
      assertEqual(asked().length, 2, 'questions sent in all');
      assert(problems.length === 0, problems.join('\n'));
      await page.close();
      completionFixture = 'search-deep-run';
      historyFixture = 'search-history';
    });
  }

  await test('the stop control of a run that stopped delivering ends it and shows it as interrupted', async () => {
    completionFixture = 'search-deep-run-stall';
    historyFixture = 'search-history-empty';
    const before = log.length;
    const { page, problems } = await openPage('/app/search', { lang: 'zh' });
    const box = page.getByRole('textbox', { name: '搜索问题' });
    await box.waitFor({ timeout: 30_000 });
    await box.fill('graph neural networks for molecules');
    await box.press('Enter');
    await page.waitForURL(`**/app/search/${DEEP}**`, { timeout: 30_000 });
    await page.getByText('搜索中...').waitFor({ timeout: 30_000 });
    const stop = page.getByRole('button', { name: '停止', exact: true });
    await stop.waitFor({ timeout: 20_000 });
    await shot(page, 'session-running-stop-zh');
    await stop.click();
    await page.locator('.tsr-verifier-round__interrupted', { hasText: '搜索已中断' }).waitFor({ timeout: 30_000 });
    assertEqual(await page.locator('.tsr-step-bar-text').textContent(), '搜索已中断', 'headline of the stopped run');
    assert((await page.getByText('搜索中...').count()) === 0, 'a stopped run is not shown as searching');
    const breaks = log.slice(before).filter((entry) => entry.path === '/api/v1/search/completion/break');
    assertEqual(breaks.length, 1, 'stop requests');
    assertEqual(JSON.parse(breaks[0].body).chat_id, 'root-1', 'the stopped run');
    await shot(page, 'session-stopped-zh');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
    completionFixture = 'search-deep-run';
    historyFixture = 'search-history';
  });

  await test('the entry screen in Chinese', async () => {
    const { page } = await openPage('/app/search', { lang: 'zh' });
    await page.getByText('今天想读哪篇论文').waitFor({ timeout: 30_000 });
    await shot(page, 'entry-zh');
    await page.close();
  });

  await test('a quick-search session lists, pages, likes and dislikes', async () => {
    const { page, problems } = await openPage(`/app/search/${QUICK}`);
    const items = page.locator('.tsr-quick-item');
    await items.first().waitFor({ timeout: 30_000 });
    assert((await items.count()) === 20, `first page: ${await items.count()}`);
    const unsafe = page.getByRole('link', { name: '<b>Unsafe</b> link result' });
    assert((await unsafe.getAttribute('href')) === '#', 'a javascript: link is not followed');
    // Opened straight from its address, the session page still brings the list's own styles.
    const weight = await items.first().locator('.tsr-quick-title').evaluate((el) => getComputedStyle(el).fontWeight);
    assert(weight === '600', `the result title is styled (font weight ${weight})`);
    await shot(page, 'quick-page-1');
    await page.locator('#quick-search-container').evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await page.getByText('No more data').waitFor({ timeout: 30_000 });
    assert((await items.count()) === 35, `after the second page: ${await items.count()}`);
    // A vote shows at once and its request follows, so each is waited for in the service's log
    // (two requests in flight together could reach it in either order).
    const votes = () => log.filter((entry) => entry.path === '/api/v1/search/quick-search/vote').map((entry) => JSON.parse(entry.body).vote);
    const first = items.first();
    await first.getByRole('button', { name: 'Like', exact: true }).click();
    await page.waitForFunction(() => document.querySelector('.tsr-quick-item button[aria-pressed="true"]'));
    await until(() => votes().length >= 1, 'the like reaches the service').catch(() => undefined);
    await first.getByRole('button', { name: 'Dislike', exact: true }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'I Agree' }).click();
    await page.waitForFunction(
      () => document.querySelectorAll('.tsr-quick-item')[0].querySelectorAll('button[aria-pressed="true"]')[0]?.textContent === 'Dislike',
    );
    await until(() => votes().length >= 2, 'two votes reach the service').catch(() => undefined);
    assert(JSON.stringify(votes()) === '[1,-1]', `votes sent: ${JSON.stringify(votes())}`);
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
