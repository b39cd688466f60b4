// Time from navigation start to the first routed screen (the search entry screen in the root), divided by
// the document's DOMContentLoaded time, for a visitor start and a stored-session start; and for a
// stored session whose refresh gets no answer, the time to the first frame the window shows.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchPersistent, startStandIn } from '../../tests/e2e/lib/browser.mjs';
import { firstRouteChunks, rawBytes, readModuleGraph } from '../../tests/e2e/lib/module-graph.mjs';

const repo = process.argv[2];
const RUNS = 10;
// Goals: the first screen within 1.2 times DOMContentLoaded; the first route's code within 600 KB.
const RATIO_GOAL = 1.2;
const FIRST_ROUTE_GOAL = 600 * 1024;
const tableRows = [];
const callback = JSON.parse(fs.readFileSync(path.join(repo, 'tests/fixtures/service/rest/auth/user.json'), 'utf8')).find(
  (f) => f.name === 'user-callback',
).body.data;

const { server, url: origin, log } = await startStandIn(repo, { staticRoot: path.join(repo, 'web', 'dist') });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-bench-start-'));
const context = await launchPersistent(repo, userDataDir);

// Watches for the first routed screen from the document's first script on.
const WATCH = `
  new MutationObserver((_, observer) => {
    if (document.querySelector('#root [data-screen], #root .tsr-new-search')) {
      window.__firstScreen = performance.now();
      observer.disconnect();
    }
  }).observe(document, { childList: true, subtree: true });
`;

async function measure(kind) {
  const samples = [];
  for (let i = 0; i < RUNS; i += 1) {
    const page = await context.newPage();
    await page.addInitScript(WATCH);
    await page.goto(`${origin}/app/search`);
    await page.evaluate(
      ([k, user]) => {
        localStorage.clear();
        if (k === 'visitor') localStorage.setItem('tsr_visitor', JSON.stringify({ value: { visitor_id: 'v', api_key: 'k' } }));
        if (k === 'session') {
          localStorage.setItem('tsr_user_data', JSON.stringify({ value: user }));
          localStorage.setItem('tsr_refresh_token', JSON.stringify({ value: user.refresh_token, expiresAtMs: Date.now() + 86_400_000 }));
        }
      },
      [kind, callback],
    );
    const before = log.length;
    await page.reload();
    await page.waitForFunction(() => window.__firstScreen !== undefined, null, { timeout: 10_000 });
    const { screen, dcl } = await page.evaluate(() => ({
      screen: window.__firstScreen,
      dcl: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd,
    }));
    const calls = log.slice(before).map((e) => e.path);
    samples.push({ screen, dcl, ratio: screen / dcl, calls });
    await page.close();
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const calls = samples[0].calls;
  const ratio = median(samples.map((s) => s.ratio));
  tableRows.push({
    measure: `workspace start (${kind}), first routed screen of /app/search`,
    figure: `${median(samples.map((s) => s.screen)).toFixed(0)} ms`,
    baseline: `DOMContentLoaded ${median(samples.map((s) => s.dcl)).toFixed(0)} ms`,
    ratio: `${ratio.toFixed(2)} x DOMContentLoaded`,
    goal: `<= ${RATIO_GOAL} x DOMContentLoaded`,
    holds: ratio <= RATIO_GOAL,
    note: `headless Chromium; load ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`,
  });
  console.log(
    `${kind.padEnd(8)} first screen ${median(samples.map((s) => s.screen)).toFixed(1)} ms, DOMContentLoaded ${median(
      samples.map((s) => s.dcl),
    ).toFixed(1)} ms, ratio ${median(samples.map((s) => s.ratio)).toFixed(2)} (median of ${RUNS}); requests ${JSON.stringify(calls)}`,
  );
}

// A stored session whose refresh the service never answers: the document's own frame (the sidebar
// beside a spinner) must be painted at once, long before the start's bounded wait for the refresh
// ends. The figure is the first contentful paint, taken while that frame is still the one shown.
// Goal: within a second of the navigation's start.
const FRAME_GOAL_MS = 1000;
const WATCH_FRAME = `
  new PerformanceObserver((list, observer) => {
    for (const entry of list.getEntries()) {
      if (entry.name !== 'first-contentful-paint') continue;
      window.__firstFrame = { at: entry.startTime, framed: !!document.getElementById('boot-frame') };
      observer.disconnect();
    }
  }).observe({ type: 'paint', buffered: true });
`;
async function measureHeldRefresh() {
  const samples = [];
  for (let i = 0; i < RUNS; i += 1) {
    const page = await context.newPage();
    await page.addInitScript(WATCH_FRAME);
    // Held for good: the route is never answered.
    await page.route('**/api/v1/auth/user/refresh', () => undefined);
    await page.addInitScript((user) => {
      localStorage.setItem('tsr_user_data', JSON.stringify({ value: user }));
      localStorage.setItem('tsr_refresh_token', JSON.stringify({ value: user.refresh_token, expiresAtMs: Date.now() + 86_400_000 }));
    }, callback);
    await page.goto(`${origin}/app/search`, { waitUntil: 'commit' });
    await page.waitForFunction(() => window.__firstFrame !== undefined, null, { timeout: 10_000 });
    samples.push(
      await page.evaluate(() => {
        if (!window.__firstFrame.framed) throw new Error('the first paint showed no start frame');
        return { frame: window.__firstFrame.at, dcl: performance.getEntriesByType('navigation')[0].domContentLoadedEventEnd };
      }),
    );
    await page.close();
  }
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  const frame = median(samples.map((s) => s.frame));
  const dcl = median(samples.map((s) => s.dcl));
  tableRows.push({
    measure: 'workspace start (stored session, refresh never answered), first frame of /app/search',
    figure: `${frame.toFixed(0)} ms`,
    baseline: `DOMContentLoaded ${dcl.toFixed(0)} ms`,
    ratio: `${(frame / dcl).toFixed(2)} x DOMContentLoaded`,
    goal: `<= ${FRAME_GOAL_MS} ms`,
    holds: frame <= FRAME_GOAL_MS,
    note: `headless Chromium; load ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores`,
  });
  console.log(`held    first frame ${frame.toFixed(1)} ms, DOMContentLoaded ${dcl.toFixed(1)} ms (median of ${RUNS})`);
}

try {
  await measure('visitor');
  await measure('session');
  await measureHeldRefresh();
} finally {
  await context.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
const assets = path.join(repo, 'web', 'dist', 'assets');
let js = 0;
let css = 0;
for (const name of fs.readdirSync(assets)) {
  const size = fs.statSync(path.join(assets, name)).size;
  if (name.endsWith('.js')) js += size;
  if (name.endsWith('.css')) css += size;
}
console.log(`bundle: ${(js / 1024).toFixed(0)} KiB JavaScript, ${(css / 1024).toFixed(0)} KiB CSS in web/dist/assets`);

// What the document loads before the first screen, from the build's module graph.
const first = firstRouteChunks(readModuleGraph(repo));
const firstBytes = rawBytes(first.chunks);
console.log(`first route: ${(firstBytes / 1024).toFixed(0)} KiB JavaScript in ${first.chunks.length} modules (entry ${(first.entry.size / 1024).toFixed(0)} KiB)`);
// Where those bytes go: the largest packages' shares of the first route's code (before minifying).
const byPackage = {};
for (const chunk of first.chunks) {
  for (const [name, bytes] of Object.entries(chunk.packages)) byPackage[name] = (byPackage[name] ?? 0) + bytes;
}
const packageBytes = Object.values(byPackage).reduce((a, b) => a + b, 0);
const shares = Object.entries(byPackage)
  .sort((a, b) => b[1] - a[1])
  .slice(0, 4)
  .map(([name, bytes]) => `${name} ${((100 * bytes) / packageBytes).toFixed(0)} %`);
console.log(`first route's packages: ${shares.join(', ')} of the packages' code`);
tableRows.push({
  measure: 'workspace first route, JavaScript loaded before the first screen (raw)',
  figure: `${(firstBytes / 1024).toFixed(0)} KiB`,
  baseline: `whole build ${(js / 1024).toFixed(0)} KiB`,
  ratio: `${((100 * firstBytes) / js).toFixed(0)} % of the build`,
  goal: `<= ${FIRST_ROUTE_GOAL / 1024} KiB`,
  holds: firstBytes <= FIRST_ROUTE_GOAL,
  note: `largest packages: ${shares.join(', ')} of the packages' code`,
});
if (process.env.TESSARKA_BENCH_TABLE) {
  fs.appendFileSync(process.env.TESSARKA_BENCH_TABLE, tableRows.map((r) => `${JSON.stringify(r)}\n`).join(''));
}
