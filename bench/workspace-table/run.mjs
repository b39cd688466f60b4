// Bench: the paper table with 5,000 verified papers × 3 extracted columns against 50, in the same
// run (headless Chromium, median of 5): from mount to the first rows painted with their cells
// filled, a scroll through 20 viewports, and the number of row elements in the document; then
// sort + filter + cell map over the same rows, which should grow linearly.
//   node bench/workspace-table/run.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchPersistent, startStandIn, webRequire } from '../../tests/e2e/lib/browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
// --shot FILE saves a picture of the 50-paper table after its cells are filled.
const shotIndex = process.argv.indexOf('--shot');
const shotFile = shotIndex > 0 ? process.argv[shotIndex + 1] : undefined;
const repo = path.resolve(here, '../..');
const { build } = await import(webRequire(repo).resolve('vite'));

const harnessRoot = path.join(repo, 'web/.build/table-bench');
fs.rmSync(harnessRoot, { recursive: true, force: true });
fs.mkdirSync(harnessRoot, { recursive: true });
for (const file of ['index.html', 'harness.tsx']) {
  const text = fs.readFileSync(path.join(here, file), 'utf8').replaceAll('../../web/workspace/src', '../../workspace/src');
  fs.writeFileSync(path.join(harnessRoot, file), text);
}
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-table-bench-'));
await build({
  root: harnessRoot,
  configFile: false,
  logLevel: 'warn',
  envDir: path.join(repo, 'web/workspace'),
  esbuild: { jsx: 'automatic' },
  build: { outDir: out, emptyOutDir: true },
});

const { server, url: origin } = await startStandIn(repo, { port: 18611, staticRoot: out });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-table-bench-profile-'));
const context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });

const COLUMNS = ['method', 'problem', 'task'].map((table_name) => ({ table_name, describe: `the ${table_name}` }));
const answer = (data) => ({ status: 200, contentType: 'application/json', body: JSON.stringify({ success: true, data, message: '' }) });

async function once(rows) {
  const page = await context.newPage();
  await page.route(/\/api\/v1\/search\/exa\/columns$/, (route) => route.fulfill(answer({ columns: COLUMNS })));
  await page.route(/\/api\/v1\/search\/exa\/batch$/, (route) => {
    const { run_ids: ids, fields } = JSON.parse(route.request().postData());
    const items = Object.fromEntries(fields.map((f) => [f.table_name, ids.map((run_id) => ({ run_id, content: `<strong>${f.table_name}</strong> of ${run_id}` }))]));
    return route.fulfill(answer({ items }));
  });
  await page.goto(`${origin}/index.html?rows=${rows}`, { waitUntil: 'load' });
  const firstPaint = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const check = () => {
          if (document.querySelector('.ant-table-row .tsr-table-extracted')) {
            requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - window.mountedAt)));
          } else requestAnimationFrame(check);
        };
        check();
      }),
  );
  if (shotFile && rows === 50) await page.screenshot({ path: shotFile });
  const scroll = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const body = document.querySelector('.ant-table-tbody-virtual-holder') ?? document.querySelector('.ant-table-body');
        const start = performance.now();
        let step = 0;
        const next = () => {
          if (step === 20) {
            resolve(performance.now() - start);
            return;
          }
          step += 1;
          body.scrollTop += body.clientHeight;
          requestAnimationFrame(next);
        };
        next();
      }),
  );
  const domRows = await page.locator('.ant-table-row').count();
  const steps = await page.evaluate(() => window.timeSteps());
  await page.close();
  return { firstPaint, scroll, domRows, steps };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const runs = { 50: [], 5000: [] };
for (let i = 0; i < 5; i += 1) for (const n of [50, 5000]) runs[n].push(await once(n));
await context.close();
server.close();
fs.rmSync(userDataDir, { recursive: true, force: true });
fs.rmSync(out, { recursive: true, force: true });
fs.rmSync(harnessRoot, { recursive: true, force: true });

const pick = (n, key) => median(runs[n].map((r) => r[key]));
for (const n of [50, 5000]) {
  console.log(
    `table ${n} papers x 3 columns: first rows with cells ${pick(n, 'firstPaint').toFixed(1)} ms, 20-viewport scroll ${pick(n, 'scroll').toFixed(1)} ms, DOM rows ${pick(n, 'domRows')}, sort+filter+cell map ${pick(n, 'steps').toFixed(2)} ms`,
  );
}
console.log(`first-paint ratio 5000/50: ${(pick(5000, 'firstPaint') / pick(50, 'firstPaint')).toFixed(2)}x (goal at most 3x)`);
console.log(`sort+filter+cell map ratio 5000/50: ${(pick(5000, 'steps') / pick(50, 'steps')).toFixed(1)}x (linear would be 100x)`);
// The line of the bench table: the first filled rows at 5,000 papers against the goal of 1 s.
const GOAL_MS = 1000;
if (process.env.TESSARKA_BENCH_TABLE) {
  const first = pick(5000, 'firstPaint');
  const row = {
    measure: 'paper table, 5,000 papers x 3 extracted columns: mount to the first rows with filled cells',
    figure: `${first.toFixed(0)} ms`,
    baseline: `50 papers ${pick(50, 'firstPaint').toFixed(0)} ms`,
    ratio: `${(first / pick(50, 'firstPaint')).toFixed(2)}x`,
    goal: `<= ${GOAL_MS} ms`,
    holds: first <= GOAL_MS,
    note: `headless Chromium; ${pick(5000, 'domRows')} row elements in the document; load ${os.loadavg().map((v) => v.toFixed(1)).join(' ')}`,
  };
  fs.appendFileSync(process.env.TESSARKA_BENCH_TABLE, `${JSON.stringify(row)}\n`);
}
