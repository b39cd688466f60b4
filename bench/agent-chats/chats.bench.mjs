// A recorded activity stream of 1,000 and of 10,000 events read through the workspace's stream
// client into (a) a no-op handler, (b) the reproduction chat and (c) the agent conversation, in the
// same run. The stream arrives in 1 KB reads (a stream as it is written) and in 16 KB reads (a
// recorded run read back at once), each read in a task of its own as from a socket, so both
// chats batch their updates as they do on the page: once per timer turn. Each chat builds the messages the page shows after every
// update; drawing them is not part of the figure. Reports the fastest of several runs.
import fs from 'node:fs';
import path from 'node:path';

const [entryModule, repo] = process.argv.slice(2);
const { advanceChat, batchedAppender, eventToMessages, inspirationService, mergeMessages, tavrixService } = await import(entryModule);
const { fixtureByName } = await import(path.join(repo, 'tests/fixtures/service/fixtures.mjs'));

const READS = [1024, 16 * 1024];
const RUNS = 7;
const GOAL = 12;
const T0 = Date.parse('2026-06-01T10:00:00Z');

// The event lines of the recorded runs of both agents (no task record, no end record).
function recordedUnit() {
  const lines = [];
  for (const name of ['tavrix-activities', 'agent-activities']) {
    for (const chunk of fixtureByName(name).chunks) {
      for (const line of chunk.split('\n')) {
        if (!line.startsWith('data: ')) continue;
        const payload = line.slice(6);
        if (/^\[(DONE|PENDING)\]/.test(payload) || payload.includes('"task": {')) continue;
        lines.push(payload);
      }
    }
  }
  return lines;
}

// `events` events cycling through the recorded ones, one second apart, each question its own.
function recordedStream(events, chunk) {
  const unit = recordedUnit();
  const parts = ['data: {"type": "task", "task": {"id": "run-bench", "status": "running"}}\n\n'];
  for (let i = 0; i < events; i += 1) {
    const payload = unit[i % unit.length];
    let record;
    try {
      record = JSON.parse(payload);
    } catch {
      parts.push(`data: ${payload} ${i}\n\n`);
      continue;
    }
    record.ts = T0 + i * 1000;
    if (record.questionId) record.questionId = `${record.questionId}-${i}`;
    parts.push(`data: ${JSON.stringify(record)}\n\n`);
  }
  parts.push('data: [DONE]:{"uuid":"run-bench"}\n\n');
  const bytes = Buffer.from(parts.join(''));
  const chunks = [];
  for (let i = 0; i < bytes.length; i += chunk) chunks.push(new Uint8Array(bytes.subarray(i, i + chunk)));
  return { chunks, bytes: bytes.length };
}

function serve(chunks) {
  let next = 0;
  globalThis.fetch = async () =>
    new Response(
      new ReadableStream({
        async pull(controller) {
          await new Promise((resolve) => setImmediate(resolve));
          if (next < chunks.length) controller.enqueue(chunks[next++]);
          else controller.close();
        },
      }),
      { status: 200, headers: { 'Content-Type': 'text/event-stream' } },
    );
}

const isEndRecord = (entry) => entry?.type === 'message' && typeof entry.message === 'string' && /^\[(DONE|PENDING)\]/.test(entry.message);

// Each consumer: subscribes as its page does and answers once its last update is made.
const consumers = {
  'no-op handler': async () => {
    await tavrixService.subscribeActivities('run-bench', { onMessage: () => {}, onTaskUpdate: () => {}, onDone: () => {} });
    return { updates: 0, messages: 0 };
  },
  'reproduction chat': async () => {
    let logs = [];
    let chat = null;
    let shown = [];
    let updates = 0;
    // The workflow hook's list grows by one copy per read; the chat view is what the page renders.
    const append = batchedAppender((batch) => {
      logs = logs.concat(batch);
      chat = advanceChat(chat, logs, Date.now());
      shown = chat.chat.view([], 'running');
      updates += 1;
    });
    await tavrixService.subscribeActivities('run-bench', {
      onMessage: (entry) => {
        if (!isEndRecord(entry)) append(entry);
      },
      onTaskUpdate: () => {},
      onDone: () => {},
    });
    // The last batch lands in the timer turn already queued; this one runs after it.
    await new Promise((resolve) => setTimeout(resolve, 0));
    return { updates, messages: shown.length };
  },
  'agent conversation': async () => {
    let messages = [];
    let queue = [];
    let flush = null;
    let updates = 0;
    let index = 0;
    const fileModeLabel = (mode) => (mode === 'created' ? 'Created' : null);
    // As the conversation hook: converted on arrival, merged in one batch per timer turn.
    const enqueue = (incoming) => {
      if (incoming.length === 0) return;
      queue.push(...incoming);
      if (flush) return;
      flush = new Promise((resolve) =>
        setTimeout(() => {
          flush = null;
          const batch = queue;
          queue = [];
          messages = mergeMessages(messages, batch);
          updates += 1;
          resolve();
        }, 0),
      );
    };
    await inspirationService.subscribeActivities('wf-bench', {
      onMessage: (event) => {
        enqueue(eventToMessages(event ?? {}, { index, now: Date.now(), fileModeLabel }));
        index += 1;
      },
      onTaskUpdate: () => {
        index += 1;
      },
    });
    while (flush) await flush;
    return { updates, messages: messages.length };
  },
};

async function timeOnce(consume, chunks) {
  serve(chunks);
  globalThis.gc?.();
  const started = process.hrtime.bigint();
  const outcome = await consume();
  return { ms: Number(process.hrtime.bigint() - started) / 1e6, ...outcome };
}

const sizes = [1000, 10000];
const tableRows = [];
for (const chunk of READS) {
  const streams = Object.fromEntries(sizes.map((n) => [n, recordedStream(n, chunk)]));
  const results = {};
  // Warm every path up on the long stream first, so the short one is not timed cold.
  for (const consume of Object.values(consumers)) for (let i = 0; i < 2; i += 1) await timeOnce(consume, streams[10000].chunks);
  for (const [name, consume] of Object.entries(consumers)) {
    results[name] = {};
    for (const n of sizes) {
      const runs = [];
      let last;
      for (let i = 0; i < RUNS; i += 1) {
        last = await timeOnce(consume, streams[n].chunks);
        runs.push(last.ms);
      }
      results[name][n] = { ...last, ms: Math.min(...runs) };
    }
  }

  const kb = `${chunk / 1024} KB reads`;
  console.log(`\nactivity stream in ${kb}, fastest of ${RUNS} runs`);
  for (const n of sizes) console.log(`  ${n} events: ${(streams[n].bytes / 1024).toFixed(0)} KB, ${streams[n].chunks.length} reads`);
  console.log('  consumer              1,000 events   10,000 events   10k/1k   over no-op (10k)   updates (10k)   messages (10k)');
  const noop = results['no-op handler'];
  for (const [name, r] of Object.entries(results)) {
    const growth = r[10000].ms / r[1000].ms;
    const overNoop = r[10000].ms / noop[10000].ms;
    console.log(
      `  ${name.padEnd(20)} ${r[1000].ms.toFixed(1).padStart(10)} ms ${r[10000].ms.toFixed(1).padStart(12)} ms ${growth.toFixed(2).padStart(8)}x ${overNoop.toFixed(2).padStart(15)}x ${String(r[10000].updates).padStart(15)} ${String(r[10000].messages).padStart(16)}`,
    );
    if (name === 'no-op handler') continue;
    tableRows.push({
      measure: `${name}, recorded activity stream of 10,000 events (${kb})`,
      figure: `${r[10000].ms.toFixed(1)} ms`,
      baseline: `1,000 events ${r[1000].ms.toFixed(1)} ms; no-op handler ${noop[10000].ms.toFixed(1)} ms (1,000: ${noop[1000].ms.toFixed(1)} ms)`,
      ratio: `${growth.toFixed(2)}x of 1,000 events; ${overNoop.toFixed(2)}x the no-op`,
      goal: `<= ${GOAL}x 1,000 events`,
      holds: growth <= GOAL,
    });
  }
}

if (process.env.TESSARKA_BENCH_TABLE) {
  fs.appendFileSync(process.env.TESSARKA_BENCH_TABLE, tableRows.map((r) => `${JSON.stringify(r)}\n`).join(''));
}
