// Times the redirect page against the direct load in headless Chromium on loopback, interleaved so
// both see the same machine load; the browser cache is warm for both after one untimed round.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchPersistent, startStandIn } from '../../tests/e2e/lib/browser.mjs';

const repo = process.argv[2];

const RUNS = 10;
const PORT = Number(process.env.SITE_BENCH_PORT ?? 18523);
const dist = path.join(repo, 'web', 'dist');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

// The scripts the exported redirect page names (external files and inline scripts).
function redirectScriptBytes(file) {
  const html = fs.readFileSync(file, 'utf8');
  const sources = [...html.matchAll(/<script[^>]*\ssrc="([^"]+)"[^>]*>/g)]
    .filter((match) => !/noModule/i.test(match[0]))
    .map((match) => match[1]);
  let raw = 0;
  let gzip = 0;
  for (const source of sources) {
    const bytes = fs.readFileSync(path.join(dist, source.split('?')[0]));
    raw += bytes.length;
    gzip += gzipSync(bytes).length;
  }
  const inline = [...html.matchAll(/<script(?![^>]*\ssrc=)[^>]*>([\s\S]*?)<\/script>/g)].reduce((n, m) => n + Buffer.byteLength(m[1]), 0);
  return { files: sources.length, raw, gzip, inline };
}

const { server, url: origin } = await startStandIn(repo, { port: PORT, staticRoot: dist });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-bench-site-'));
let context;
try {
  context = await launchPersistent(repo, userDataDir);
  const page = await context.newPage();

  // Milliseconds from the start of the navigation to the workspace's first rendered root.
  async function timeLoad(address) {
    await page.goto('about:blank');
    const start = process.hrtime.bigint();
    await page.goto(`${origin}${address}`, { waitUntil: 'commit' });
    await page.waitForFunction(
      () => location.pathname === '/app/search' && document.getElementById('root')?.childElementCount > 0,
      null,
      { polling: 'raf', timeout: 15_000 },
    );
    return Number(process.hrtime.bigint() - start) / 1e6;
  }

  await timeLoad('/app/search');
  await timeLoad('/zh/scholar-search');
  const direct = [];
  const redirect = [];
  for (let i = 0; i < RUNS; i += 1) {
    direct.push(await timeLoad('/app/search'));
    redirect.push(await timeLoad('/zh/scholar-search'));
  }
  const d = median(direct);
  const r = median(redirect);
  const scripts = redirectScriptBytes(path.join(dist, 'zh', 'scholar-search.html'));
  console.log(`site redirect: direct /app/search median ${d.toFixed(1)} ms, via /zh/scholar-search median ${r.toFixed(1)} ms (${RUNS} runs each)`);
  console.log(`site redirect: ratio ${(r / d).toFixed(2)} (goal <= 1.5)`);
  console.log(
    `site redirect: the redirect page loads ${scripts.files} script files, ${scripts.raw} bytes (${scripts.gzip} gzip), plus ${scripts.inline} bytes inline`,
  );
} finally {
  await context?.close().catch(() => undefined);
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
