// The built workspace document boots in headless Chromium, served on loopback together with the
// stand-in paper service (the page's empty service address makes the service its own origin).
import path from 'node:path';
import { assert, assertEqual, launchPersistent, RECORDING_BRIDGE as FAKE_BRIDGE, shutDown, startStandIn, suite, suiteArgs, tempFolder } from '../lib/browser.mjs';

const { repo } = suiteArgs(import.meta.url);

const { test, crashed, finish } = suite('workspace');
const { server, url: origin, log } = await startStandIn(repo, { staticRoot: path.join(repo, 'web', 'dist') });
const userDataDir = tempFolder('tsr-e2e-workspace-');
let context;
try {
  // Nothing but the loopback server may be reached.
  context = await launchPersistent(repo, userDataDir);

  async function openPage(address, { desktop = false } = {}) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    if (desktop) await page.addInitScript(FAKE_BRIDGE);
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('root')?.childElementCount > 0, null, { timeout: 30_000 });
    return { page, problems };
  }

  await test('the workspace document boots into its root element', async () => {
    const { page, problems } = await openPage('/');
    // The document's own asset links, as served: screens loaded later add preload links of their own.
    const served = await page.evaluate(async () => (await fetch('/index.html')).text());
    const facts = await page.evaluate((html) => ({
      lang: document.documentElement.lang,
      title: document.title,
      root: document.getElementById('root').textContent,
      canonical: document.getElementById('canonical-link')?.rel,
      twitterImage: !!document.getElementById('twitter-image-meta'),
      queue: Array.isArray(window.dataLayer) && typeof window.gtag === 'function',
      tagLoaded: !!document.querySelector('script[src*="googletagmanager"]'),
      assets: [...new DOMParser().parseFromString(html, 'text/html').querySelectorAll('script[src], link[rel="stylesheet"], link[rel="modulepreload"]')].map(
        (el) => new URL(el.getAttribute('src') || el.getAttribute('href'), location.href).pathname.replace(/-[A-Za-z0-9_-]+\./, '-*.'),
      ),
    }), served);
    assertEqual(facts.lang, 'zh-CN', 'language');
    assertEqual(facts.title, 'Zudiver Oduzav | Search and Screen Papers with Agentic AI', 'title');
    assert(facts.root.length > 0, 'root is empty');
    assertEqual([facts.canonical, facts.twitterImage, facts.queue, facts.tagLoaded], ['canonical', true, true, false], 'head');
    assertEqual(facts.assets.sort(), ['/assets/i18n-*.js', '/assets/index-*.css', '/assets/index-*.js', '/assets/kit-*.css'], 'assets');
    assertEqual(problems, [], 'problems');
    await page.close();
  });

  await test('a search session route three folders deep gets the same document', async () => {
    const { page, problems } = await openPage('/app/search/3fQ9kLm/graph-neural-networks/extra');
    assertEqual(await page.evaluate(() => location.pathname), '/app/search/3fQ9kLm/graph-neural-networks/extra', 'path');
    assertEqual(problems, [], 'problems');
    await page.close();
  });

  await test('the initial route moves from the query into the address without a new entry', async () => {
    // A fresh tab's history length after one plain load is the baseline.
    const plain = await openPage('/app/library');
    const baseline = await plain.page.evaluate(() => history.length);
    await plain.page.close();
    const { page } = await openPage(`/index.html?__tessarka_route=${encodeURIComponent('/app/library?id=3')}#top`);
    const where = await page.evaluate(() => [location.pathname + location.search + location.hash, history.length]);
    assertEqual(where, ['/app/library?id=3#top', baseline], 'location');
    await page.close();
  });

  await test('in the desktop, new windows become tabs and the console reaches the log', async () => {
    const { page } = await openPage('/app/search', { desktop: true });
    const calls = await page.evaluate(async () => {
      const opened = window.open('/app/library', '_blank');
      console.info('boot check', { token: 'secret-token-value', page: 1 });
      await new Promise((resolve) => setTimeout(resolve, 0));
      return { opened, calls: window.__bridgeCalls };
    });
    assertEqual(calls.opened, null, 'window.open answer');
    assert(calls.calls.some((c) => c.name === 'open_tab' && c.args.url === '/app/library'), 'no open_tab call');
    const logged = calls.calls.filter((c) => c.name === 'write_frontend_log').map((c) => c.args);
    assert(logged.some((a) => a.level === 'info' && a.message.startsWith('boot check')), 'no mirrored console line');
    assert(!JSON.stringify(logged).includes('secret-token-value'), 'a token reached the log');
    await page.close();
  });

  await test('the stand-in service answers the page: envelope, error body and streams', async () => {
    const { page } = await openPage('/');
    const answers = await page.evaluate(async () => {
      const read = async (response) => {
        const reader = response.body.getReader();
        const decoder = new TextDecoder();
        let text = '';
        let chunks = 0;
        for (;;) {
          const { done, value } = await reader.read();
          if (done) break;
          chunks += 1;
          text += decoder.decode(value, { stream: true });
        }
        return { text, chunks };
      };
      const items = await (await fetch('/api/v1/kb/items?page=1')).json();
      const unauthorized = await fetch('/api/v1/auth/user/info');
      const stream = await read(await fetch('/api/v1/search/completions', { method: 'POST', body: '{}' }));
      let broken = 'no error';
      try {
        await read(await fetch('/api/v1/community/paper/tldr', { method: 'POST', body: '{}' }));
      } catch (error) {
        broken = error.name;
      }
      return {
        items: items.success && items.data.total,
        unauthorized: [unauthorized.status, (await unauthorized.json()).error.code],
        streamDone: stream.text.includes('[DONE]:') && stream.text.includes('图神经网络'),
        streamChunks: stream.chunks > 1,
        broken,
      };
    });
    assertEqual(answers, { items: 1, unauthorized: [401, 401], streamDone: true, streamChunks: true, broken: 'TypeError' }, 'answers');
    assert(log.some((entry) => entry.path === '/api/v1/search/completions' && entry.body === '{}'), 'request not recorded');
    await page.close();
  });
} catch (error) {
  crashed(error, 'browser start');
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
