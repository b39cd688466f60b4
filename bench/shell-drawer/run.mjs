// Bench: the narrow window's recent-sessions drawer opened with 2,000 sessions against 20, in the
// same run (headless Chromium, median of 10, from the open event to the rows painted), and how many
// rows change when one is chosen. Also prints the sizes of the two page bundles.
//   node bench/shell-drawer/run.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchPersistent, startStandIn, webRequire } from '../../tests/e2e/lib/browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, '../..');
const { build } = await import(webRequire(repo).resolve('vite'));

// The harness is built from inside web/ so its imports resolve against web/node_modules.
const harnessRoot = path.join(repo, 'web/.build/drawer-bench');
fs.rmSync(harnessRoot, { recursive: true, force: true });
fs.mkdirSync(harnessRoot, { recursive: true });
for (const file of ['index.html', 'harness.tsx']) {
  const text = fs.readFileSync(path.join(here, file), 'utf8').replaceAll('../../web/workspace/src', '../../workspace/src');
  fs.writeFileSync(path.join(harnessRoot, file), text);
}
const out = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-drawer-bench-'));
await build({
  root: harnessRoot,
  configFile: false,
  logLevel: 'warn',
  envDir: path.join(repo, 'web/workspace'),
  esbuild: { jsx: 'automatic' },
  build: { outDir: out, emptyOutDir: true },
});

const { server, url: origin } = await startStandIn(repo, { port: 18162, staticRoot: out });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-drawer-bench-profile-'));
const context = await launchPersistent(repo, userDataDir, { viewport: { width: 600, height: 800 } });

async function openOnce(fixture) {
  const page = await context.newPage();
  await page.route(/\/api\/v1\/search\/sessions\/list$/, (route) =>
    route.continue({ headers: { ...route.request().headers(), 'x-fixture': fixture } }),
  );
  await page.goto(`${origin}/index.html`, { waitUntil: 'load' });
  await page.waitForSelector('header.tab-bar-container');
  const ms = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const start = performance.now();
        window.dispatchEvent(new CustomEvent('open-mobile-recent'));
        const check = () => {
          if (document.querySelector('[data-session-row]')) {
            requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
          } else requestAnimationFrame(check);
        };
        check();
      }),
  );
  const rows = await page.locator('[data-session-row]').count();
  // Rows whose DOM changes when one is chosen (the old and the new current row, at most).
  const changed = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const touched = new Set();
        const list = document.querySelector('.mobile-drawer-sessions');
        const observer = new MutationObserver((records) => {
          for (const record of records) {
            const row = (record.target.nodeType === 1 ? record.target : record.target.parentElement)?.closest('[data-session-row]');
            if (row) touched.add(row.getAttribute('data-session-row'));
          }
        });
        observer.observe(list, { attributes: true, attributeFilter: ['class'], subtree: true, characterData: true, childList: true });
        document.querySelectorAll('[data-session-row]')[1].click();
        setTimeout(() => {
          observer.disconnect();
          resolve(touched.size);
        }, 200);
      }),
  );
  await page.close();
  return { ms, rows, changed };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const runs = { 20: [], 2000: [] };
let detail = {};
for (let i = 0; i < 10; i += 1) {
  for (const [n, fixture] of [
    [20, 'bench-search-sessions-20'],
    [2000, 'shell-search-sessions-2000'],
  ]) {
    const result = await openOnce(fixture);
    runs[n].push(result.ms);
    detail[n] = result;
  }
}
await context.close();
server.close();
fs.rmSync(userDataDir, { recursive: true, force: true });

const m20 = median(runs[20]);
const m2000 = median(runs[2000]);
console.log(`drawer open, 20 sessions:   median ${m20.toFixed(1)} ms (rows painted ${detail[20].rows})`);
console.log(`drawer open, 2000 sessions: median ${m2000.toFixed(1)} ms (rows painted ${detail[2000].rows})`);
console.log(`ratio 2000/20: ${(m2000 / m20).toFixed(2)}x (target below 10x)`);
console.log(`rows changed by choosing one: 20 → ${detail[20].changed}, 2000 → ${detail[2000].changed}`);

for (const [name, dir] of [
  ['workspace', path.join(repo, 'web/dist/assets')],
  ['account', path.join(repo, 'web/dist/base/assets')],
]) {
  if (!fs.existsSync(dir)) continue;
  for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.js') || f.endsWith('.css'))) {
    const bytes = fs.readFileSync(path.join(dir, file));
    if (bytes.length < 4096) continue;
    console.log(`${name} ${file}: raw ${bytes.length} B, gzip ${zlib.gzipSync(bytes, { level: 9 }).length} B, brotli ${zlib.brotliCompressSync(bytes).length} B`);
  }
}
fs.rmSync(out, { recursive: true, force: true });
fs.rmSync(harnessRoot, { recursive: true, force: true });
