// The component kit's style sheet computed at build time, in the built workspace page in headless
// Chromium against the loopback stand-in: the document links it before its own sheet; the visitor's
// first screen and the signed-in library write none of the kit's sheets at runtime, because each
// one is in the build's sheet under the page's theme; and a theme with other tokens (the Mac font)
// finds none there, so the kit writes its sheets at runtime with that theme's values.
import path from 'node:path';
import { assert, assertEqual, launchPersistent, shutDown, startStandIn, storeSignIn, signedInToken, suite, suiteArgs, tempFolder } from '../lib/browser.mjs';

const { repo } = suiteArgs(import.meta.url);
const { test, crashed, finish } = suite('kit-styles');
const { server, url: origin } = await startStandIn(repo, { staticRoot: path.join(repo, 'web', 'dist'), prefer: ['library-items-bench-held'] });
const token = await signedInToken(repo);
const folders = [tempFolder('tsr-e2e-kit-styles-'), tempFolder('tsr-e2e-kit-styles-mac-')];
const FIRST_SCREEN = '#root .tsr-new-search, #root [data-screen]';

// The native page API of a signed-in desktop user whose library holds three local items.
const LOCAL_LIBRARY = `
  window.isTessarkaDesktop = true;
  const record = (i) => ({
    id: 'zotero:1:K' + i, accountId: 'u-42', libraryId: '__root__', serverId: null, zoteroLibraryKey: '1',
    zoteroItemKey: 'K' + i, title: 'Local paper ' + i, authorsJson: JSON.stringify(['A. One']), year: '2024',
    doi: null, abstractText: null, itemType: 'journalArticle', origin: 'zotero', syncStatus: 'local_only',
    localVersion: 1, isDeleted: false, createdAt: '2025-01-01T00:00:00Z', updatedAt: '2025-01-02T00:00:00Z',
    serverUpdatedAt: null, rawZoteroJson: null, rawServerJson: null,
  });
  const answers = {
    init_account_db: (a) => ({ accountId: a.accountId, initialized: true }),
    get_local_bootstrap_status: (a) => ({ accountId: a.accountId, initialSyncCompleted: true }),
    probe_zotero_availability: () => ({ isAvailable: false }),
    get_local_items: () => ({ items: [0, 1, 2].map(record), files: [], total: 3 }),
    list_local_items: () => ({ items: [0, 1, 2].map(record), serverCopies: [], files: [], total: 3, hasLocalOnly: true }),
  };
  window.__TESSARKA__ = {
    core: {
      invoke: (name, args = {}) => Promise.resolve(answers[name] ? answers[name](args) : null),
      convertFileSrc: (p, protocol = 'asset') => protocol + '://localhost/' + encodeURIComponent(p),
    },
    event: { listen: () => Promise.resolve(() => {}), emit: () => Promise.resolve() },
  };
`;

// In the page: the kit's sheets written at runtime (style elements carrying the kit's hash marks),
// each as its token hash and the start of its rules.
const writtenSheets = () =>
  [...document.querySelectorAll('style[data-css-hash]')]
    .filter((s) => !s.getAttribute('data-css-hash').startsWith('_effect-'))
    .map((s) => ({ token: s.getAttribute('data-token-hash'), rules: s.textContent.slice(0, 60) }));

// In the page: the token hashes that start the build sheet's cache paths.
const linkedTokens = async () => {
  const href = document.querySelector('link[rel="stylesheet"][href*="/assets/kit-"]').href;
  const css = await (await fetch(href)).text();
  const map = /\.data-ant-cssinjs-cache-path\{content:"([^"]*)";\}/.exec(css)[1];
  return [...new Set(map.split(';').map((entry) => entry.split('|')[0]))];
};

const visitor = () => {
  localStorage.clear();
  localStorage.setItem('tsr_visitor', JSON.stringify({ value: { visitor_id: 'v', api_key: 'k' } }));
};

let context;
let mac;
try {
  context = await launchPersistent(repo, folders[0], { viewport: { width: 1280, height: 800 } });

  await test("the visitor's first screen uses the build's kit sheet, linked before the page's own", async () => {
    const page = await context.newPage();
    await page.addInitScript(visitor);
    await page.goto(`${origin}/app/search`);
    await page.waitForSelector(FIRST_SCREEN, { timeout: 30_000 });
    const sheets = await page.evaluate(() =>
      [...document.head.querySelectorAll('link[rel="stylesheet"]')].map((l) => new URL(l.href).pathname.replace(/-[A-Za-z0-9_-]+\./, '-*.')),
    );
    assertEqual(sheets.slice(0, 2), ['/assets/kit-*.css', '/assets/index-*.css'], 'style sheets in the head');
    assertEqual(await page.evaluate(writtenSheets), [], 'kit sheets written at runtime');
    // The kit's rules apply: the search screen's buttons carry the kit's button look.
    const button = await page.evaluate(() => getComputedStyle(document.querySelector('#root .ant-btn')).cursor);
    assertEqual(button, 'pointer', "a button's cursor");
    await page.close();
  });

  await test('the signed-in library screen writes no kit sheet of its own either', async () => {
    const page = await context.newPage();
    await storeSignIn(page, { token });
    await page.addInitScript(LOCAL_LIBRARY);
    await page.goto(`${origin}/app/search`);
    await page.waitForSelector(FIRST_SCREEN, { timeout: 30_000 });
    await page.evaluate(() => {
      history.pushState(null, '', '/app/library');
      window.dispatchEvent(new PopStateEvent('popstate'));
    });
    await page.waitForFunction(() => document.querySelector('.ant-table-tbody .ant-table-row')?.textContent.includes('Local paper 0'), null, {
      timeout: 30_000,
    });
    assertEqual(await page.evaluate(writtenSheets), [], 'kit sheets written at runtime');
    await page.close();
  });

  await test('with the Mac font the theme differs: its sheets are written at runtime with that font', async () => {
    mac = await launchPersistent(repo, folders[1], {
      viewport: { width: 1280, height: 800 },
      userAgent: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
    });
    const page = await mac.newPage();
    await page.addInitScript(visitor);
    await page.goto(`${origin}/app/search`);
    await page.waitForSelector(FIRST_SCREEN, { timeout: 30_000 });
    const written = await page.evaluate(writtenSheets);
    const built = await page.evaluate(linkedTokens);
    assert(written.some((s) => s.rules.includes('.ant-btn')), `no button sheet written at runtime: ${JSON.stringify(written)}`);
    assertEqual(
      written.filter((s) => built.includes(s.token)),
      [],
      "runtime sheets under the build sheet's token",
    );
    const font = await page.evaluate(() => getComputedStyle(document.querySelector('#root .ant-btn')).fontFamily);
    assert(font.startsWith('"PingFang SC"'), `button font: ${font}`);
    await page.close();
  });
} catch (error) {
  crashed(error);
} finally {
  await mac?.close().catch(() => undefined);
  await shutDown(context, server, ...folders);
}
finish();
