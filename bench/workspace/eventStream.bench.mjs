// Reads recorded event streams of 1, 2 and 5 MB through the workspace's event-stream client, fed
// in 1 KB chunks (characters may be cut between chunks), and reports throughput and how the time
// grows with the size; then the size of the built workspace bundle.
import fs from 'node:fs';
import path from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [clientModule, repo] = process.argv.slice(2);
const { httpClient } = await import(clientModule);
const { fixtureByName, streamChunks } = await import(path.join(repo, 'tests/fixtures/service/fixtures.mjs'));

const MB = 1024 * 1024;
const CHUNK = 1024;
const RUNS = 9;

// The recorded search stream twenty times, then a long streamed answer record (about 10 KB),
// repeated to the size.
function recordedStream(size) {
  const record = Buffer.concat(streamChunks(fixtureByName('search-completion')).map((c) => Buffer.from(c)));
  const answer = Buffer.from(`data: ${JSON.stringify({ event: 'on_chat_model_stream', data: { chunk: '图神经网络'.repeat(700) } })}\n`);
  const unit = Buffer.concat([...Array(20).fill(Buffer.concat([record, Buffer.from('\n')])), answer]);
  const parts = [];
  for (let total = 0; total < size; total += unit.length) parts.push(unit);
  return Buffer.concat(parts).subarray(0, size);
}

// One data line of the whole size: the worst case for joining pieces of an unfinished line.
function singleLineStream(size) {
  const body = Buffer.alloc(size - 7, 'x');
  return Buffer.concat([Buffer.from('data: '), body, Buffer.from('\n')]);
}

function chunked(bytes) {
  const chunks = [];
  for (let i = 0; i < bytes.length; i += CHUNK) chunks.push(new Uint8Array(bytes.subarray(i, i + CHUNK)));
  return chunks;
}

async function readOnce(chunks) {
  let next = 0;
  globalThis.fetch = async () =>
    new Response(
      new ReadableStream({
        pull(controller) {
          if (next < chunks.length) controller.enqueue(chunks[next++]);
          else controller.close();
        },
      }),
      { status: 200, headers: { 'Content-Type': 'text/event-stream' } },
    );
  globalThis.gc?.();
  let messages = 0;
  let chars = 0;
  const started = process.hrtime.bigint();
  const outcome = await httpClient.requestSSE({
    path: 'search/completions',
    onMessage: (payload) => {
      messages += 1;
      chars += payload.length;
    },
  });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  if (outcome.outcome !== 'ended') throw new Error(`stream ${outcome.outcome}`);
  return { ms, messages, chars };
}

// The fastest run: the least disturbed by other work on the machine.
const fastest = (values) => Math.min(...values);

async function measure(label, make) {
  console.log(`\n${label} (1 KB chunks, fastest of ${RUNS} runs)`);
  console.log('  size      time (ms)   MB/s     ns/byte   messages');
  const rows = [];
  // Warm the engine up on the largest stream first, so the small sizes are not timed cold.
  const warm = chunked(make(5 * MB));
  for (let i = 0; i < 3; i += 1) await readOnce(warm);
  for (const sizeMb of [1, 2, 5]) {
    const chunks = chunked(make(sizeMb * MB));
    await readOnce(chunks);
    const runs = [];
    let last;
    for (let i = 0; i < RUNS; i += 1) {
      last = await readOnce(chunks);
      runs.push(last.ms);
    }
    const ms = fastest(runs);
    rows.push({ sizeMb, ms });
    console.log(
      `  ${`${sizeMb} MB`.padEnd(8)}  ${ms.toFixed(1).padStart(9)}  ${(sizeMb / (ms / 1000)).toFixed(1).padStart(7)}  ${((ms * 1e6) / (sizeMb * MB)).toFixed(2).padStart(8)}   ${last.messages}`,
    );
  }
  const perMb = rows.map((r) => r.ms / r.sizeMb);
  tableRows.push({
    measure: `event-stream client, ${label}, 5 MB in 1 KB chunks`,
    figure: `${(5 / (rows[2].ms / 1000)).toFixed(1)} MB/s`,
    baseline: `1 MB: ${(1 / (rows[0].ms / 1000)).toFixed(1)} MB/s`,
    ratio: `${(perMb[2] / perMb[0]).toFixed(2)} (cost per MB, 5 MB over 1 MB)`,
    goal: '—',
    holds: null,
  });
  console.log(
    `  growth: time(2 MB)/time(1 MB) = ${(rows[1].ms / rows[0].ms).toFixed(2)}, time(5 MB)/time(1 MB) = ${(rows[2].ms / rows[0].ms).toFixed(2)} (linear: 2 and 5); cost per MB spread ${((Math.max(...perMb) / Math.min(...perMb) - 1) * 100).toFixed(0)}%`,
  );
}

// Lines of the closing table of `make bench` (scripts/run-bench), written at the end.
const tableRows = [];
await measure('recorded search stream', recordedStream);
await measure('one long data line', singleLineStream);

// Bundle size of the built workspace page (what the embedded table carries).
const dist = path.join(repo, 'web', 'dist');
if (fs.existsSync(path.join(dist, 'index.html'))) {
  const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
  const files = ['index.html', ...[...html.matchAll(/(?:src|href)="\/(assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1])];
  console.log('\nworkspace bundle (web/dist)');
  console.log('  file                               raw       gzip -9    brotli q11');
  const total = { raw: 0, gzip: 0, br: 0 };
  for (const file of files) {
    const bytes = fs.readFileSync(path.join(dist, file));
    const gz = gzipSync(bytes, { level: 9 }).length;
    const br = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    total.raw += bytes.length;
    total.gzip += gz;
    total.br += br;
    console.log(`  ${file.padEnd(32)} ${String(bytes.length).padStart(8)}  ${String(gz).padStart(9)}  ${String(br).padStart(11)}`);
  }
  console.log(`  ${'total'.padEnd(32)} ${String(total.raw).padStart(8)}  ${String(total.gzip).padStart(9)}  ${String(total.br).padStart(11)}`);
} else {
  console.log('\nworkspace bundle: web/dist is missing (run npm run build in web/)');
}

if (process.env.TESSARKA_BENCH_TABLE) {
  fs.appendFileSync(process.env.TESSARKA_BENCH_TABLE, tableRows.map((r) => `${JSON.stringify(r)}\n`).join(''));
}
