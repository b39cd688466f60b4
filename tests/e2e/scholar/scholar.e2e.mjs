// Scholar Q&A journeys in headless Chromium against the built workspace and the stand-in service:
// a question opens its session, the recorded answer streams in with its thinking, evidence and
// citations, a citation brings its card into view, and the card opens the reader at its quote
// (a popup in a browser, a tab through the desktop bridge).
//
//   node scholar.e2e.mjs [repo] [--dist DIR] [--shots DIR] [--port N]
import path from 'node:path';

import { assert, launchPersistent, RECORDING_BRIDGE as FAKE_BRIDGE, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder } from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const { fixtureByName } = await import(path.join(repo, 'tests/fixtures/service/fixtures.mjs'));
const shot = screenshots(option('--shots'));
const SIGNED_IN_TOKEN = await signedInToken(repo);

const SESSION = '7d3e9b2a-4c1f-4e8a-9b6d-1a2b3c4d5e6f';
const QUESTION = 'How do graph attention networks weigh neighbours?';

const { test, finish } = suite('scholar');
const { server, url: origin, log } = await startStandIn(repo, { port: Number(option('--port') ?? 18620), staticRoot: dist });
const userDataDir = tempFolder('tsr-e2e-scholar-');
let context;
try {
  context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });
  // When set, the answer's stream carries markup whose id and name would name the page's globals.
  let hostileAnswer = null;
  await context.route(`${origin}/api/**`, async (route) => {
    const request = route.request();
    if (hostileAnswer && new URL(request.url()).pathname === '/api/v1/kb/chat/completions') {
      await route.fulfill({ status: 200, headers: { 'content-type': 'text/event-stream' }, body: hostileAnswer });
      return;
    }
    const pick = {
      '/api/v1/kb/chat/completions': 'scholar-answer',
      '/api/v1/kb/chat/session/new': 'scholar-session-new',
      '/api/v1/kb/chat/history': 'scholar-history-empty',
      '/api/v1/kb/libraries/indexed_count': 'scholar-indexed-count',
      '/api/v1/kb/chat/moderation/text': 'moderation-low',
    }[new URL(request.url()).pathname];
    await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
  });

  async function openPage(address, { lang = 'en', desktop = false } = {}) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await storeSignIn(page, {
      token: SIGNED_IN_TOKEN,
      lang,
      user: { name: 'Ada', preferred_username: 'Ada', user_id: 'u-42', team_id: 't-1' },
    });
    // Each journey starts without the sessions an earlier page kept.
    await page.addInitScript(() => localStorage.removeItem('tsr_scholar_sessions'));
    if (desktop) await page.addInitScript(FAKE_BRIDGE);
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    return { page, problems };
  }

  // Asks the question on the question page and waits for the recorded answer.
  async function askAndAnswer(page) {
    const box = page.getByPlaceholder('Type your question...');
    await box.waitFor({ timeout: 30_000 });
    await page.getByText('Your Library (12 papers with full text)').waitFor({ timeout: 30_000 });
    await shot(page, 'question');
    await box.fill(QUESTION);
    await page.getByRole('button', { name: 'Send' }).click();
    await page.waitForURL(`**/app/scholar-qa/${SESSION}`, { timeout: 30_000 });
    await page.locator('.tsr-qa-answer strong', { hasText: 'Multi-head' }).waitFor({ timeout: 30_000 });
    await page.getByText('Thinking for 3 seconds').waitFor({ timeout: 40_000 });
  }

  const expectedReader = (pathname) =>
    `/app/library/files/doc-gat?from=${encodeURIComponent('masked self-attention layers')}&to=${encodeURIComponent('over the neighbourhood')}&f=${encodeURIComponent(pathname)}`;

  await test('a question opens its session and the recorded answer arrives with thinking, evidence and anchors', async () => {
    const { page, problems } = await openPage('/app/scholar-qa');
    await askAndAnswer(page);
    await page.getByRole('heading', { name: QUESTION }).waitFor({ timeout: 40_000 });
    const cards = page.locator('.tsr-evidence-card');
    assert((await cards.count()) === 2, `evidence cards: ${await cards.count()}`);
    assert((await cards.first().locator('header').textContent()).includes('Graph Attention Networks'), 'the card names the paper read');
    const anchors = await page.locator('.tsr-qa-answer a.quote-anchor-link').evaluateAll((links) =>
      links.map((a) => ({ text: a.textContent, href: a.getAttribute('href'), shown: getComputedStyle(a).display !== 'none' })),
    );
    assert(anchors.length === 4, `anchors: ${JSON.stringify(anchors)}`);
    assert(anchors[0].href === '#1' && anchors[1].href === '#2' && anchors[0].shown, 'citations point at cards 1 and 2');
    assert(anchors[3].text === '[4]' && anchors[3].href === null && !anchors[3].shown, 'a quote without evidence is hidden');
    const asked = log.filter((entry) => entry.path === '/api/v1/kb/chat/completions');
    assert(asked.length === 1 && JSON.parse(asked[0].body).message === QUESTION, 'one question sent');
    const running = await page.getByRole('button', { name: 'Stop answering' }).count();
    assert(running === 0, 'the finished answer does not count as running');
    await shot(page, 'answer');
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('a citation reaches its card, and "Open in PDF reader" opens the reader at the quote', async () => {
    const { page, problems } = await openPage('/app/scholar-qa');
    await askAndAnswer(page);
    await page.locator('.tsr-qa-answer a.quote-anchor-link[href="#2"]').click();
    await page.waitForFunction(() => document.getElementById('2')?.classList.contains('is-flashing'), null, { timeout: 40_000 });
    assert(new URL(page.url()).hash === '#2', `hash: ${page.url()}`);
    const [popup] = await Promise.all([
      page.waitForEvent('popup', { timeout: 30_000 }),
      page.locator('.tsr-evidence-card').first().getByRole('button', { name: 'Open in PDF reader' }).click(),
    ]);
    const opened = new URL(popup.url());
    assert(opened.pathname + opened.search === expectedReader(`/app/scholar-qa/${SESSION}`), `reader address: ${popup.url()}`);
    await popup.close();
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('in the desktop the reader opens as a tab', async () => {
    const { page, problems } = await openPage('/app/scholar-qa', { desktop: true });
    await askAndAnswer(page);
    await page.locator('.tsr-evidence-card').first().getByRole('button', { name: 'Open in PDF reader' }).click();
    await page.waitForFunction(() => window.__bridgeCalls.some((call) => call.name === 'open_tab'), null, { timeout: 40_000 });
    const calls = await page.evaluate(() => window.__bridgeCalls.filter((call) => call.name === 'open_tab'));
    const url = new URL(calls[0].args.url, origin);
    assert(url.pathname + url.search === expectedReader(`/app/scholar-qa/${SESSION}`), `tab address: ${calls[0].args.url}`);
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('markup in an answer keeps no id or name: it cannot stand in for the page API', async () => {
    const markup = ' <a id="__TESSARKA__" href="#x">a</a> <img name="isTessarkaDesktop" src="https://e.org/a.png"> <span id="chat-main">s</span>';
    const sentence = '**Multi-head** attention keeps training stable.';
    hostileAnswer = fixtureByName('scholar-answer')
      .chunks.map((chunk) => chunk.replace(sentence, JSON.stringify(sentence + markup).slice(1, -1)))
      .join('');
    const { page, problems } = await openPage('/app/scholar-qa');
    try {
      await askAndAnswer(page);
      await page.locator('.tsr-qa-answer a', { hasText: /^a$/ }).waitFor({ timeout: 30_000 });
      const seen = await page.evaluate(() => ({
        api: typeof window.__TESSARKA__,
        desktop: typeof window.isTessarkaDesktop,
        main: document.getElementById('chat-main')?.closest('.tsr-qa-answer') ? 'the answer' : 'the page',
        kept: [...document.querySelectorAll('.tsr-qa-answer [id], .tsr-qa-answer [name]')].map((e) => e.outerHTML),
      }));
      assert(seen.api === 'undefined' && seen.desktop === 'undefined', `the answer named the page's globals: ${JSON.stringify(seen)}`);
      assert(seen.main === 'the page' && seen.kept.length === 0, `the answer kept ids or names: ${JSON.stringify(seen)}`);
      assert(problems.length === 0, problems.join('\n'));
    } finally {
      hostileAnswer = null;
      await page.close();
    }
  });

  await test('the question page in Chinese', async () => {
    const { page } = await openPage('/app/scholar-qa', { lang: 'zh' });
    await page.getByText('开始向你的知识库提问吧。', { exact: false }).waitFor({ timeout: 30_000 });
    await page.getByPlaceholder('输入你的问题...').waitFor({ timeout: 40_000 });
    await shot(page, 'question-zh');
    await page.close();
  });
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
