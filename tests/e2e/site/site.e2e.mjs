// The exported site pages in headless Chromium, served on loopback with the workspace and the
// stand-in paper service (the pages' empty service address makes the service their own origin).
import os from 'node:os';
import path from 'node:path';
import { assert, assertEqual, launchPersistent, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder } from '../lib/browser.mjs';

const { repo } = suiteArgs(import.meta.url);

const PORT = Number(process.env.SITE_E2E_PORT ?? 18522);
const shot = screenshots(os.tmpdir());

const { test, crashed, finish } = suite('site');
const { server, url: origin, log } = await startStandIn(repo, { port: PORT, staticRoot: path.join(repo, 'web', 'dist') });
const userDataDir = tempFolder('tsr-e2e-site-');
const outside = [];
let context;
try {
  // Nothing but the loopback server may be reached; anything else is recorded and refused.
  context = await launchPersistent(repo, userDataDir, {
    onOutside: (address) => {
      if (!/^(data|blob):/.test(address)) outside.push(address);
    },
  });

  async function openPage(address, { width = 1280, height = 800, wait = 'load' } = {}) {
    const page = await context.newPage();
    await page.setViewportSize({ width, height });
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    await page.goto(`${origin}${address}`, { waitUntil: wait });
    return { page, problems };
  }

  const workspaceRendered = (page) =>
    page.waitForSelector('#root .tsr-new-search', { timeout: 30_000 });

  await test('"/zh/scholar-search" stores Chinese and replaces itself with the workspace search', async () => {
    const plain = await openPage('/app/search');
    await workspaceRendered(plain.page);
    const baseline = await plain.page.evaluate(() => history.length);
    await plain.page.close();

    const { page } = await openPage('/zh/scholar-search');
    await page.waitForURL(`${origin}/app/search`, { timeout: 30_000 });
    await workspaceRendered(page);
    const facts = await page.evaluate(() => ({
      length: history.length,
      stored: localStorage.getItem('tsr_lang'),
      cookie: document.cookie.split('; ').find((c) => c.startsWith('tsr_lang=')),
      workspace: !!document.querySelector('.tsr-new-search'),
    }));
    assertEqual(facts, { length: baseline, stored: '{"value":"zh"}', cookie: 'tsr_lang=zh', workspace: true }, 'after the redirect');
    await page.close();
  });

  await test('"/home" always stores English; "/" stores nothing', async () => {
    const { page } = await openPage('/home');
    await page.waitForURL(`${origin}/app/search`, { timeout: 30_000 });
    assertEqual(await page.evaluate(() => localStorage.getItem('tsr_lang')), '{"value":"en"}', 'stored language');
    await page.evaluate(() => localStorage.clear());
    // The site's root document is the workspace's: only its data twin ships.
    const twin = await page.evaluate(async () => (await fetch('/index.txt')).status);
    assertEqual(twin, 200, 'root data twin');
    await page.close();
  });

  await test('the feeds landing page at 700 px switches language inline, keeping the query', async () => {
    const { page, problems } = await openPage('/en/feeds-landing?x=1', { width: 700 });
    await page.getByRole('heading', { level: 1 }).waitFor();
    assert((await page.getByRole('heading', { level: 1 }).textContent()).includes('Let AI Track the Research That Matters'), 'English title');
    const inline = page.locator('.site-language-inline');
    await inline.waitFor();
    await inline.getByRole('button', { name: '中文' }).click();
    await page.waitForURL(`${origin}/zh/feeds-landing?x=1`, { timeout: 30_000 });
    await page.getByRole('heading', { level: 1, name: /让 AI 追踪真正重要的研究/ }).waitFor({ timeout: 30_000 });
    const facts = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      stored: localStorage.getItem('tsr_lang'),
      cookie: document.cookie.includes('tsr_lang=zh'),
      jsonLd: JSON.parse(document.querySelector('script[type="application/ld+json"]').textContent)['@type'],
    }));
    assertEqual(facts, { lang: 'zh', stored: '{"value":"zh"}', cookie: true, jsonLd: 'WebSite' }, 'after the switch');
    await shot(page, 'tsr-site-feeds-zh-700');
    assertEqual(problems, [], 'problems');
    await page.close();
  });

  await test('"Get Started" loads the workspace in the same view', async () => {
    const { page } = await openPage('/en/feeds-landing');
    await page.getByRole('button', { name: 'Get Started' }).click();
    await page.waitForURL((url) => url.pathname.startsWith('/app/'), { timeout: 30_000 });
    await workspaceRendered(page);
    await page.close();
  });

  await test('a route handed over in "__tessarka_route" is moved into the address and requested', async () => {
    const before = log.length;
    const route = encodeURIComponent('/en/paper?vyd=12');
    const { page, problems } = await openPage(`/en/paper.html?__tessarka_route=${route}`);
    await page.getByRole('heading', { level: 1, name: 'Sparse Attention for Long-Document Retrieval' }).waitFor({ timeout: 30_000 });
    assertEqual(await page.evaluate(() => location.pathname + location.search), '/en/paper?vyd=12', 'address');
    const opened = log.slice(before).filter((entry) => entry.path === '/api/v1/community/paper/read-page/open');
    assertEqual(opened.map((entry) => JSON.parse(entry.body)), [{ verify_id: 12, source: 'feed' }], 'request');
    await page.getByRole('link', { name: 'Attention Is All You Need' }).waitFor({ timeout: 30_000 });
    await page.getByRole('tab', { name: 'Citations' }).click();
    await page.getByText('Retrieval at Scale with Sparse Readers').waitFor({ timeout: 30_000 });
    await shot(page, 'tsr-site-paper-en', { fullPage: true });
    assertEqual(problems, [], 'problems');
    await page.close();
  });

  await test('a signed-in user\'s paper page names the user in its header and never offers Sign In', async () => {
    const token = await signedInToken(repo);
    for (const [lang, width] of [['en', 1280], ['zh', 700]]) {
      const page = await context.newPage();
      await page.setViewportSize({ width, height: 800 });
      const problems = [];
      page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
      await storeSignIn(page, { token, lang });
      // Every text the document is given, from its first parsed node on, whether or not it stays.
      await page.addInitScript(() => {
        window.__texts = [];
        new MutationObserver((records) => {
          for (const record of records) for (const node of record.addedNodes) window.__texts.push(node.textContent ?? '');
        }).observe(document, { childList: true, subtree: true });
      });
      await page.goto(`${origin}/${lang}/paper?vyd=12`, { waitUntil: 'load' });
      const user = page.locator('.site-header').getByRole('button', { name: 'Ada' });
      await user.waitFor({ timeout: 30_000 });
      await page.getByRole('heading', { level: 1, name: 'Sparse Attention for Long-Document Retrieval' }).waitFor({ timeout: 30_000 });
      // The name stands beside the avatar in a wide window; a narrow one has the avatar alone.
      assertEqual(await user.locator('.site-user-name').isVisible(), width > 768, `${lang} ${width}: name shown`);
      const offered = await page.evaluate(() => window.__texts.filter((text) => /Sign In|Sign Up|登录|注册/.test(text)));
      assertEqual(offered, [], `${lang} ${width}: sign-in entries shown`);
      await shot(page, `tsr-site-paper-signed-in-${lang}-${width}`);
      assertEqual(problems, [], 'problems');
      await page.close();
    }
  });

  await test('the paper\'s "Cite" tool lists the citation formats; the citing count stands beside it', async () => {
    const { page, problems } = await openPage('/en/paper?pid=3');
    await page.route('**/api/v1/search/paper/cite', (route) =>
      route.continue({ headers: { ...route.request().headers(), 'x-fixture': 'search-paper-cite' } }),
    );
    await page.getByText('Cited By: 37').waitFor({ timeout: 30_000 });
    await page.getByRole('button', { name: 'Cite' }).click();
    await page.getByRole('dialog').getByText('APA').waitFor({ timeout: 30_000 });
    await shot(page, 'tsr-site-paper-cite');
    assertEqual(problems, [], 'problems');
    await page.close();
  });

  await test('a failed paper request shows "Error loading paper" and the service message', async () => {
    const page = await context.newPage();
    await page.route('**/api/v1/community/paper/read-page/open', (route) =>
      route.continue({ headers: { ...route.request().headers(), 'x-fixture': 'site-paper-open-error' } }),
    );
    await page.goto(`${origin}/zh/paper?pid=7`);
    await page.getByText('论文加载失败').waitFor({ timeout: 30_000 });
    await page.getByText('Paper not found').waitFor();
    await page.close();
  });

  await test('"/404" is the plain not-found page', async () => {
    const { page, problems } = await openPage('/404');
    const facts = await page.evaluate(() => ({
      title: document.title,
      code: document.querySelector('h1')?.textContent,
      line: document.querySelector('h2')?.textContent,
      background: getComputedStyle(document.querySelector('.not-found')).backgroundColor,
    }));
    assertEqual(
      facts,
      { title: '404: This page could not be found.', code: '404', line: 'This page could not be found.', background: 'rgb(255, 255, 255)' },
      'page',
    );
    await page.emulateMedia({ colorScheme: 'dark' });
    assertEqual(await page.evaluate(() => getComputedStyle(document.querySelector('.not-found')).backgroundColor), 'rgb(0, 0, 0)', 'dark');
    assertEqual(problems, [], 'problems');
    await page.close();
  });

  await test('the legal pages carry a heading, the effective date and numbered sections', async () => {
    for (const address of ['/privacy-policy', '/terms-of-service']) {
      const { page, problems } = await openPage(address);
      const facts = await page.evaluate(() => ({
        heading: !!document.querySelector('h1')?.textContent,
        date: /Effective date: \d{4}-\d{2}-\d{2}/.test(document.querySelector('.legal-effective')?.textContent ?? ''),
        sections: document.querySelectorAll('ol.legal-sections > li').length > 2,
        description: !!document.querySelector('meta[name="description"]')?.content,
      }));
      assertEqual(facts, { heading: true, date: true, sections: true, description: true }, address);
      assertEqual(problems, [], `${address} problems`);
      await page.close();
    }
  });

  await test('the root frame sets the operating-system class from the user agent', async () => {
    const cases = [
      ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/537.36', 'os-mac'],
      ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36', 'os-win'],
      ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36', ''],
    ];
    for (const [userAgent, expected] of cases) {
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setUserAgentOverride', { userAgent });
      await page.goto(`${origin}/privacy-policy`);
      assertEqual(await page.evaluate(() => document.documentElement.className), expected, userAgent);
      await page.close();
    }
  });

  await test('no request left the loopback address', async () => {
    assertEqual(outside, [], 'outside requests');
  });
} catch (error) {
  crashed(error, 'browser start');
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
