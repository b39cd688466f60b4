// Bench: the scholar answer page receiving a 5,000-piece answer stream against a 500-piece one, in
// the same run (headless Chromium on the built workspace, median of 5, from sending the question
// to the whole answer rendered). Each piece is written to the socket on its own, so the page reads
// them as they come. Also prints the sizes of the workspace's main and lazily loaded chunks.
//   node bench/scholar-answer/run.mjs        (needs web/dist: npm run build in web/)
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchPersistent, startStandIn } from '../../tests/e2e/lib/browser.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const repo = path.resolve(here, '../..');
const dist = path.join(repo, 'web/dist');
const { fixtureByName } = await import(path.join(repo, 'tests/fixtures/service/fixtures.mjs'));
const SIGNED_IN_TOKEN = fixtureByName('user-refresh').body.data.id_token;
const PORT = 18621;
const STREAM_PORT = 18622;
const SESSION = '7d3e9b2a-4c1f-4e8a-9b6d-1a2b3c4d5e6f';
const RUN = 'sq-run-1';

function answerLines(pieces) {
  const message = (name, data) =>
    `data: ${JSON.stringify({ session_uuid: SESSION, run_id: 'ans-1', parent_id: RUN, event: 'on_chain_stream', data: { metadata: [{ name, round: RUN, data, timestamp: 1765860000000 }] } })}\n\n`;
  const lines = [`data: [PENDING]:{"uuid":"${SESSION}","run_id":"${RUN}"}\n\n`, message('loop_start', { user_input: 'bench' })];
  for (let i = 0; i < pieces; i += 1) {
    const text = i === pieces - 1 ? 'END-OF-ANSWER.' : i % 40 === 39 ? `word${i}.\n\n` : `word${i} `;
    lines.push(message('scholar_qa_output_stream', { content: text, run_id: 'ans-1' }));
  }
  lines.push(message('loop_end', {}), `data: [DONE]:{"uuid":"${SESSION}","run_id":"${RUN}"}\n\n`);
  return lines;
}

let pieces = 500;
// The answer stream comes from a server of its own that writes one piece per socket write; the
// stand-in answers everything else.
const streamer = http.createServer((req, res) => {
  req.resume();
  res.writeHead(200, { 'Content-Type': 'text/event-stream' });
  const lines = answerLines(pieces);
  let i = 0;
  const next = () => {
    if (i >= lines.length) return res.end();
    res.write(lines[i]);
    i += 1;
    setImmediate(next);
  };
  next();
});
await new Promise((resolve) => streamer.listen(STREAM_PORT, '127.0.0.1', resolve));
const { server, url: origin } = await startStandIn(repo, { port: PORT, staticRoot: dist });

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-scholar-bench-'));
const context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });
await context.route(`${origin}/api/**`, async (route) => {
  const request = route.request();
  const { pathname } = new URL(request.url());
  if (pathname === '/api/v1/kb/chat/completions') {
    await route.continue({ url: `http://127.0.0.1:${STREAM_PORT}${pathname}` });
    return;
  }
  const pick = {
    '/api/v1/kb/chat/session/new': 'scholar-session-new',
    '/api/v1/kb/chat/history': 'scholar-history-empty',
    '/api/v1/kb/libraries/indexed_count': 'scholar-indexed-count',
    '/api/v1/kb/chat/moderation/text': 'moderation-low',
  }[pathname];
  await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
});
await context.addInitScript((idToken) => {
  localStorage.setItem('tsr_user_data', JSON.stringify({ value: { token: idToken, name: 'Ada', preferred_username: 'Ada', user_id: 'u-42', team_id: 't-1' } }));
  localStorage.setItem('tsr_refresh_token', JSON.stringify({ value: 'rt-bench', expiresAtMs: Date.now() + 86_400_000 }));
  localStorage.setItem('tsr_lang', JSON.stringify({ value: 'en' }));
  localStorage.removeItem('tsr_scholar_sessions');
}, SIGNED_IN_TOKEN);

async function answerOnce(n) {
  pieces = n;
  const page = await context.newPage();
  await page.goto(`${origin}/app/scholar-qa`, { waitUntil: 'load' });
  const box = page.getByPlaceholder('Type your question...');
  await box.waitFor({ timeout: 20_000 });
  await page.getByText('Your Library (12 papers with full text)').waitFor({ timeout: 20_000 });
  await box.fill('bench question');
  const ms = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const start = performance.now();
        document.querySelector('button[aria-label="Send"]').click();
        const check = () => {
          if (document.querySelector('.tsr-qa-answer')?.textContent.includes('END-OF-ANSWER.')) resolve(performance.now() - start);
          else requestAnimationFrame(check);
        };
        check();
      }),
  );
  await page.close();
  return ms;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const runs = { 500: [], 5000: [] };
try {
  for (let i = 0; i < 5; i += 1) {
    for (const n of [500, 5000]) runs[n].push(await answerOnce(n));
  }
} finally {
  await context.close();
  server.close();
  streamer.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
const m500 = median(runs[500]);
const m5000 = median(runs[5000]);
console.log(`answer of 500 pieces:  median ${m500.toFixed(0)} ms`);
console.log(`answer of 5000 pieces: median ${m5000.toFixed(0)} ms`);
console.log(`ratio 5000/500: ${(m5000 / m500).toFixed(2)}x (target near 10x)`);

const assets = path.join(dist, 'assets');
for (const file of fs.readdirSync(assets).filter((f) => /\.(js|css)$/.test(f))) {
  const bytes = fs.readFileSync(path.join(assets, file));
  if (bytes.length < 50_000 && !/index|scholar/i.test(file)) continue;
  console.log(`workspace ${file}: raw ${bytes.length} B, gzip ${zlib.gzipSync(bytes, { level: 9 }).length} B`);
}
