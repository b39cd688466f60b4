// Route change to /app/library until page 1's first row is painted, in the built workspace page
// (headless Chromium, loopback stand-in), signed in, with a fake native page API whose local store
// holds N items that only this machine knows. The service's item list never answers within a run,
// so the rows shown are the local ones. Each size is measured RUNS times in fresh pages; medians.
import fs from 'node:fs';
import path from 'node:path';
import { launchPersistent, signedInToken, startStandIn, storeSignIn, suiteArgs, tempFolder } from '../../tests/e2e/lib/browser.mjs';

const { repo, dist } = suiteArgs(import.meta.url);
const RUNS = 7;
const SIZES = [
  { items: 100, goal: 300 },
  { items: 100_000, goal: 400 },
];

// The native page API of a signed-in desktop user whose initial import is done: list_local_items
// pages over `window.__benchItems` generated records, answered after one task like a command.
const BRIDGE = `
  window.isTessarkaDesktop = true;
  window.__localReads = 0;
  const record = (i) => ({
    id: 'zotero:1:K' + i, accountId: 'u-42', libraryId: '__root__', serverId: null,
    zoteroLibraryKey: '1', zoteroItemKey: 'K' + i, title: 'Paper ' + i + ': graph networks for molecules',
    authorsJson: JSON.stringify(['A. One', 'B. Two', 'C. Three']), year: String(2000 + (i % 25)),
    doi: null, abstractText: null, itemType: 'journalArticle', origin: 'zotero', syncStatus: 'local_only',
    localVersion: 1, isDeleted: false, createdAt: '2025-01-01T00:00:00Z', updatedAt: '2025-01-02T00:00:00Z',
    serverUpdatedAt: null, rawZoteroJson: null, rawServerJson: null,
  });
  const answers = {
    init_account_db: (a) => ({ accountId: a.accountId, initialized: true }),
    get_local_bootstrap_status: (a) => ({ accountId: a.accountId, initialSyncCompleted: true }),
    probe_zotero_availability: () => ({ isAvailable: false }),
    list_local_items: ({ offset = 0, limit = 100 }) => {
      window.__localReads += 1;
      window.__marks?.('first list_local_items');
      const total = window.__benchItems;
      const items = [];
      for (let i = offset; i < Math.min(total, offset + limit); i += 1) items.push(record(i));
      return { items, serverCopies: [], files: [], total, hasLocalOnly: true };
    },
  };
  window.__TESSARKA__ = {
    core: {
      invoke: (name, args = {}) => new Promise((resolve) => setTimeout(() => resolve(answers[name] ? answers[name](args) : null), 0)),
      convertFileSrc: (p, protocol = 'asset') => protocol + '://localhost/' + encodeURIComponent(p),
    },
    event: { listen: () => Promise.resolve(() => {}), emit: () => Promise.resolve() },
  };
`;

// Runs in the page: changes the route and resolves with the milliseconds until the frame after the
// one in which the first row entered the document, with marks of where the time went on the way
// (the library's load starting, the first local read, the first row in the document).
const ROUTE = () =>
  new Promise((resolve, reject) => {
    const rows = () => document.querySelectorAll('.ant-table-tbody .ant-table-row').length;
    const marks = {};
    const t0 = performance.now();
    window.__marks = (name) => {
      if (!(name in marks)) marks[name] = Math.round(performance.now() - t0);
    };
    const info = console.info.bind(console);
    console.info = (...args) => {
      if (typeof args[0] === 'string' && args[0] === '[library-scope] start') window.__marks('library load starts');
      info(...args);
    };
    new MutationObserver((_, observer) => {
      if (rows() > 0) {
        window.__marks('first row in the document');
        observer.disconnect();
      }
    }).observe(document.body, { childList: true, subtree: true });
    history.pushState(null, '', '/app/library');
    window.dispatchEvent(new PopStateEvent('popstate'));
    const deadline = t0 + 60_000;
    const check = () => {
      if (rows() > 0) requestAnimationFrame(() => resolve({ ms: performance.now() - t0, reads: window.__localReads, marks }));
      else if (performance.now() > deadline) reject(new Error('no row within 60 s'));
      else requestAnimationFrame(check);
    };
    check();
  });

const token = await signedInToken(repo);
const { server, url: origin } = await startStandIn(repo, { staticRoot: dist, prefer: ['library-items-bench-held'] });
const userDataDir = tempFolder('tsr-bench-library-');
const context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const tableRows = [];
try {
  for (const { items, goal } of SIZES) {
    const samples = [];
    const marks = [];
    let reads = 0;
    for (let i = 0; i < RUNS; i += 1) {
      const page = await context.newPage();
      await storeSignIn(page, { token });
      await page.addInitScript(`window.__benchItems = ${items};`);
      await page.addInitScript(BRIDGE);
      await page.goto(`${origin}/app/search`);
      // The start has settled: the first screen is up and the identity's commands have answered.
      await page.waitForSelector('#root .tsr-new-search, #root [data-screen]', { timeout: 30_000 });
      await page.waitForTimeout(1500);
      const result = await page.evaluate(ROUTE);
      samples.push(result.ms);
      marks.push(result.marks);
      reads = result.reads;
      await page.close();
    }
    const ms = median(samples);
    const names = [...new Set(marks.flatMap((m) => Object.keys(m)))];
    const where = names.map((name) => `${name} ${median(marks.map((m) => m[name] ?? Infinity))} ms`).join(', ');
    console.log(
      `library route, ${items} local items: first row painted ${ms.toFixed(1)} ms (median of ${RUNS}; ${samples
        .map((s) => s.toFixed(0))
        .join(', ')}); ${where}; local reads by then ${reads}; goal <= ${goal} ms`,
    );
    tableRows.push({
      measure: `workspace page: route change to /app/library until the first row is painted, ${items.toLocaleString('en')} local items (local first)`,
      figure: `${ms.toFixed(0)} ms`,
      baseline: '',
      ratio: '',
      goal: `<= ${goal} ms`,
      holds: ms <= goal,
      note: `headless Chromium; ${where}; list_local_items reads by then ${reads}`,
    });
  }
} finally {
  await context.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
if (process.env.TESSARKA_BENCH_TABLE) {
  fs.appendFileSync(process.env.TESSARKA_BENCH_TABLE, tableRows.map((r) => `${JSON.stringify(r)}\n`).join(''));
}
