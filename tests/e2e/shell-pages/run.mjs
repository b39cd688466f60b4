// Browser checks of the shell's own pages (tab strip, blank tab, splash) in headless Chromium.
// The built pages are served from web/dist on a loopback port; a fake page API stands in for the
// native shell and records every command call. Screenshots go to <build>/shell-screenshots/.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { blockOutside, launch, screenshots, suite } from '../lib/browser.mjs';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..', '..');
const buildDir = path.resolve(repo, process.argv[2] || 'build');
const dist = path.join(repo, 'web', 'dist');
const shots = path.join(buildDir, 'shell-screenshots');

const STRIP_HEIGHT = 44;
const UA_LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';
const UA_MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';

const { test: check, crashed, finish } = suite('shell-pages', { indent: '', stackLines: 4 });
function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: got ${a}, expected ${e}`);
}

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.png': 'image/png' };
function serve() {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const file = path.normalize(path.join(dist, decodeURIComponent(url.pathname)));
    if (!file.startsWith(dist + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Runs in the page before its scripts, like the native shell's page API.
function fakePageApi(config) {
  const listeners = {};
  let maximized = false;
  window.__calls = [];
  window.__emit = (name, payload) => (listeners[name] || []).forEach((handler) => handler({ event: name, payload }));
  window.__setSnapshot = (snapshot) => {
    config.snapshot = snapshot;
    window.__emit('tabs-changed', snapshot);
  };
  if (config.lang) localStorage.setItem('tsr_lang', JSON.stringify({ value: config.lang }));
  const answers = {
    get_tabs: () => {
      setTimeout(() => {
        window.__emit('tabs-changed', config.snapshot);
        window.__snapshotDelivered = true;
      }, 0);
      return null;
    },
    get_window_maximized: () => maximized,
    toggle_window_maximize: () => (maximized = !maximized),
  };
  window.__TESSARKA__ = {
    core: {
      invoke: (name, args) => {
        window.__calls.push([name, args]);
        return Promise.resolve(answers[name] ? answers[name]() : null);
      },
    },
    event: {
      listen: (name, handler) => {
        (listeners[name] = listeners[name] || []).push(handler);
        return Promise.resolve(() => {});
      },
    },
    window: { getCurrent: () => ({ label: 'main', isMaximized: async () => maximized }) },
  };
}

const tabsOf = (count) => {
  const titles = ['Attention is all you need', 'Deep residual learning', 'A very long paper title that does not fit in one tab'];
  return [...Array(count)].map((_, i) => ({ id: i + 1, title: i === 0 ? 'workspace' : titles[(i - 1) % titles.length], url: '' }));
};

async function openStrip(browser, { width, tabs, activeTabId = 1, lang, userAgent = UA_LINUX }) {
  const context = await browser.newContext({ viewport: { width, height: STRIP_HEIGHT }, userAgent });
  await blockOutside(context);
  await context.addInitScript(fakePageApi, { snapshot: { tabs, activeTabId }, lang });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(`${origin}/shell/tabs.html?v=${Date.now()}`);
  // The snapshot is emitted after get_tabs and drawn by its listener; the tab widths follow from
  // the strip's size observer, which runs within the next frames.
  await page.waitForFunction(() => window.__snapshotDelivered === true);
  await settle(page);
  return { context, page, errors };
}

const calls = (page, name) => page.evaluate((n) => window.__calls.filter(([c]) => c === n).map(([, a]) => a), name);
const tabWidths = (page) => page.$$eval('.tab', (tabs) => tabs.map((tab) => Math.round(tab.getBoundingClientRect().width)));
const unique = (values) => [...new Set(values)];
const settle = (page) => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))));

// Expected tab width per window width and tab count (fixed 200px, minimum 72px, gap 6px; the room is
// the window less the padding, the spacer's 16px and the three window buttons).
const EXPECTED_WIDTH = { 700: { 2: 200, 8: 72 }, 1280: { 2: 200, 8: 131 } };

let origin;
async function main() {
  if (!fs.existsSync(path.join(dist, 'shell', 'tabs.html'))) {
    crashed('run "npm run build" in web/ first', 'web/dist/shell is missing');
    return;
  }
  const shot = screenshots(shots);
  const server = await serve();
  origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await launch(repo);
  try {
    for (const width of [700, 1280]) {
      for (const count of [1, 2, 8]) {
        await check(`strip with ${count} tab(s) at ${width}px`, async () => {
          const { context, page, errors } = await openStrip(browser, { width, tabs: tabsOf(count), activeTabId: count });
          try {
            const box = await page.$eval('.tabs-root', (el) => el.getBoundingClientRect().toJSON());
            expectEqual([box.width, box.height], [width, STRIP_HEIGHT], 'strip size');
            const drawn = count === 1 ? 0 : count;
            expectEqual((await tabWidths(page)).length, drawn, 'tabs drawn');
            if (drawn) expectEqual(unique(await tabWidths(page)), [EXPECTED_WIDTH[width][count]], 'tab widths');
            const buttons = await page.$$eval('.win-btn', (list) => list.map((b) => [b.title, b.getBoundingClientRect().right]));
            expectEqual(buttons.map(([title]) => title), ['Minimize', 'Maximize', 'Close'], 'window buttons');
            if (buttons[2][1] > width - 9) throw new Error(`close button ends at ${buttons[2][1]}px, past the padding`);
            const overflow = await page.$eval('#tabsContainer', (el) => el.scrollWidth > el.clientWidth);
            expectEqual(overflow, count === 8 && width === 700, 'sideways overflow');
            expectEqual(errors, [], 'page errors');
            await shot(page, `tabs-${count}-${width}`);
          } finally {
            await context.close();
          }
        });
      }
    }

    await check('tabs regrow when the window widens, and shrink again', async () => {
      const { context, page, errors } = await openStrip(browser, { width: 700, tabs: tabsOf(8) });
      try {
        page.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
        expectEqual(unique(await tabWidths(page)), [72], 'at 700px');
        await page.setViewportSize({ width: 1280, height: STRIP_HEIGHT });
        await settle(page);
        expectEqual(unique(await tabWidths(page)), [131], 'at 1280px');
        await page.setViewportSize({ width: 900, height: STRIP_HEIGHT });
        await settle(page);
        expectEqual(unique(await tabWidths(page)), [Math.max(72, Math.floor((900 - 186 - 42) / 8))], 'at 900px');
        expectEqual(errors, [], 'page errors');
      } finally {
        await context.close();
      }
    });

    await check('tab and close clicks call switch_tab and close_tab', async () => {
      const { context, page } = await openStrip(browser, { width: 1280, tabs: tabsOf(3) });
      try {
        await page.click('.tab:nth-child(2) .tab-title');
        await page.click('.tab:nth-child(3) .tab-close');
        expectEqual(await calls(page, 'switch_tab'), [{ tabId: 2 }], 'switch_tab');
        expectEqual(await calls(page, 'close_tab'), [{ tabId: 3 }], 'close_tab');
        expectEqual(await calls(page, 'start_window_drag'), [], 'no drag from a tab');
      } finally {
        await context.close();
      }
    });

    await check('a press on the empty strip drags once, a double click toggles maximise', async () => {
      const { context, page } = await openStrip(browser, { width: 1280, tabs: tabsOf(2) });
      try {
        const spacer = await page.$eval('.drag-spacer', (el) => el.getBoundingClientRect().toJSON());
        const x = spacer.x + spacer.width / 2;
        await page.mouse.move(x, 20);
        await page.mouse.down();
        for (let step = 1; step <= 5; step += 1) await page.mouse.move(x + step * 30, 20 + step);
        await page.mouse.up();
        expectEqual((await calls(page, 'start_window_drag')).length, 1, 'one drag per press');
        await page.mouse.dblclick(x, 20);
        expectEqual((await calls(page, 'toggle_window_maximize')).length, 1, 'double click');
        await page.click('#winMax');
        expectEqual(await page.$eval('#winMax', (b) => b.title), 'Maximize', 'title after restoring');
        await page.click('#winMax');
        expectEqual(await page.$eval('#winMax', (b) => b.title), 'Restore', 'title after maximising');
        await page.click('#winMin');
        await page.click('#winClose');
        expectEqual([(await calls(page, 'minimize_window')).length, (await calls(page, 'close_window')).length], [1, 1], 'buttons');
        await page.hover('#winClose');
        await shot(page, 'tabs-2-1280-close-hover');
      } finally {
        await context.close();
      }
    });

    await check('Chinese home label and a title holding markup shown as text', async () => {
      const title = '<img src=x onerror="window.hacked=1"><b>bold</b>';
      const tabs = [{ id: 1, title: 'workspace', url: '' }, { id: 7, title, url: '' }];
      const { context, page } = await openStrip(browser, { width: 700, tabs, activeTabId: 7, lang: 'zh' });
      try {
        expectEqual(await page.$$eval('.tab-title', (t) => t.map((e) => e.textContent)), ['首页', title], 'labels');
        expectEqual(await page.evaluate(() => [document.documentElement.lang, window.hacked ?? null]), ['zh-CN', null], 'page');
        await shot(page, 'tabs-zh-markup-700');
      } finally {
        await context.close();
      }
    });

    await check('a Mac leaves the window buttons to the system', async () => {
      const { context, page } = await openStrip(browser, { width: 700, tabs: tabsOf(2), userAgent: UA_MAC });
      try {
        const shown = await page.$eval('#windowControls', (el) => getComputedStyle(el).display);
        const pad = await page.$eval('.tabs-root', (el) => getComputedStyle(el).paddingLeft);
        expectEqual([shown, pad], ['none', '72px'], 'controls and padding');
      } finally {
        await context.close();
      }
    });

    await check('blank tab and splash pages', async () => {
      const context = await browser.newContext({ viewport: { width: 700, height: 400 } });
      await blockOutside(context);
      try {
        const page = await context.newPage();
        await page.goto(`${origin}/shell/blank.html?v=1`);
        expectEqual(
          await page.evaluate(() => [document.title, document.body.innerText.trim(), window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__]),
          ['New Tab', 'New Tab', true],
          'blank page',
        );
        await shot(page, 'blank-700');
        await page.goto(`${origin}/shell/splash.html`);
        expectEqual(await page.title(), 'Loading…', 'splash title');
        expectEqual(await page.$eval('body', (b) => getComputedStyle(b).backgroundColor), 'rgb(11, 15, 20)', 'splash background');
        await shot(page, 'splash-700');
      } finally {
        await context.close();
      }
    });

    // The page a tab shows when its address could not be loaded, as the shell loads it: in both
    // languages and widths, its texts laid out and its actions reachable; its two actions call
    // nothing until pressed.
    for (const lang of ['en', 'zh']) {
      for (const width of [1280, 700]) {
        await check(`failure page (${lang}, ${width}px)`, async () => {
          const context = await browser.newContext({ viewport: { width, height: 756 } });
          await blockOutside(context);
          await context.addInitScript(fakePageApi, { snapshot: { tabs: [], activeTabId: null }, lang });
          try {
            const page = await context.newPage();
            const errors = [];
            page.on('pageerror', (error) => errors.push(String(error)));
            const query = new URLSearchParams({
              url: 'https://papers.example.test/pdf/2403.01234v2.pdf?download=1',
              reason: 'unresolved',
              detail: 'Error resolving \u201cpapers.example.test\u201d: Name or service not known',
            });
            await page.goto(`${origin}/shell/load-failed.html?${query}`);
            await page.waitForFunction(() => document.getElementById('failureHeading').textContent !== '');
            await settle(page);
            const texts = await page.evaluate(() =>
              ['failureHeading', 'failureReason', 'failureRetry', 'failureOpenSystem'].map((id) => document.getElementById(id).textContent),
            );
            const expected = {
              en: ['This page could not be loaded', "The server's address could not be found. Check the address, or your network connection.", 'Retry', 'Open in the system browser'],
              zh: ['无法加载此页面', '找不到服务器的地址。请检查地址或网络连接。', '重试', '在系统浏览器中打开'],
            }[lang];
            expectEqual(texts, expected, 'texts');
            expectEqual(await page.title(), '', 'title');
            // Everything fits the width: nothing sticks out sideways.
            const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
            expectEqual(overflow, 0, 'sideways overflow');
            expectEqual(await calls(page, 'open_system_url'), [], 'calls before a press');
            expectEqual(errors, [], 'page errors');
            await shot(page, `load-failed-${lang}-${width}`);
          } finally {
            await context.close();
          }
        });
      }
    }
  } finally {
    await browser.close();
    server.close();
  }
}

try {
  await main();
} catch (error) {
  crashed(error);
}
finish();
