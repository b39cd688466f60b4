// Feeds a recorded deep-search run, scaled to 10,000 and 100,000 events, into a real store: live,
// each "data: " line as the stream reader hands it on (parsed into its stream event, then applied
// by the search stream's event handler), and as one stored history answer. Reports ms per event
// and the 100k/10k time ratio (linear growth gives about 10; the target is at most 12), beside
// JSON.parse of the same records, and writes its lines of the closing table of `make bench`.
import fs from 'node:fs';

const [storeModule] = process.argv.slice(2);
const { createAppStore, chatActions, parseStreamLine, handleSearchEvent } = await import(storeModule);

const SESSION = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const CHILDREN = 100;
const RUNS = 5;

const record = (event, name, run, parent, content = '', metadata = {}) => ({
  event,
  name,
  run_id: run,
  ...(parent ? { parent_id: parent } : {}),
  session_uuid: SESSION,
  data: { action: `${name} ${run}`, content },
  metadata,
});

// Root start, then executors of 100 verification children (start, three streamed pieces, end),
// a tenth of the children reporting before their executor starts; root end last.
function recordedRun(events) {
  const out = [record('onAgentStart', 'mx_agent', 'root', null, '', { original_message: 'q', offset: 0, limit: 20 })];
  for (let e = 0; out.length < events - 1; e += 1) {
    const exec = `exec-${e}`;
    const child = (c) => {
      const run = `${exec}-v${c}`;
      return [
        record('onAgentStart', 'verification', run, exec),
        record('onAgentStream', 'verification', run, exec, 'Checking ', { steam: true }),
        record('onAgentStream', 'verification', run, exec, 'the paper ', { steam: true }),
        record('onAgentStream', 'verification', run, exec, 'now.', { steam: true }),
        record('onAgentEnd', 'verification', run, exec, '{"matches":"Yes"}'),
      ];
    };
    const early = CHILDREN / 10;
    for (let c = 0; c < early; c += 1) out.push(...child(c));
    out.push(record('onAgentStart', 'executor_agent', exec, 'root'));
    for (let c = early; c < CHILDREN; c += 1) out.push(...child(c));
    out.push(record('onAgentEnd', 'executor_agent', exec, 'root'));
  }
  out.length = Math.min(out.length, events - 1);
  out.push(record('onAgentEnd', 'mx_agent', 'root', null, 'done'));
  return out;
}

const time = (fn) => {
  globalThis.gc?.();
  const started = process.hrtime.bigint();
  fn();
  return Number(process.hrtime.bigint() - started) / 1e6;
};
const fastest = (fn) => Math.min(...Array.from({ length: RUNS }, fn));

function check(store, events) {
  const round = store.getState().chat.chatSessions[SESSION].rounds[0];
  const verified = round.rootNode.children.reduce((sum, exec) => sum + exec.children.length, 0);
  const piece = round.rootNode.children[0].children[0].stream.data.content;
  if (piece !== 'Checking the paper now.' || !round.rootNode.end) throw new Error(`bad tree after ${events} events`);
  return verified;
}

const rows = [];
for (const events of [10_000, 100_000]) {
  const run = recordedRun(events);
  const records = run.map((r) => JSON.stringify(r));
  const lines = records.map((record) => `data: ${record}`);
  const history = [run.map((r, i) => ({ id: i, metadata: { ...r, event_id: i } }))];
  const parse = fastest(() => time(() => records.forEach((record) => JSON.parse(record))));
  let verified = 0;
  const live = fastest(() => {
    const { store } = createAppStore();
    const ms = time(() =>
      lines.forEach((line) => {
        const event = parseStreamLine(line);
        if (event) handleSearchEvent(store.dispatch, event);
      }),
    );
    verified = check(store, events);
    return ms;
  });
  const stored = fastest(() => {
    const { store } = createAppStore();
    const ms = time(() => store.dispatch(chatActions.addHistoryMessages({ messages: history })));
    check(store, events);
    return ms;
  });
  rows.push({ events, parse, live, stored, verified });
}

console.log(`search event tree (fastest of ${RUNS} runs; executors of ${CHILDREN} verification children)`);
console.log('  events    JSON.parse ms/ev   live ms/ev   history ms/ev   verifications');
for (const r of rows) {
  const per = (ms) => (ms / r.events).toFixed(5).padStart(12);
  console.log(`  ${String(r.events).padEnd(8)}  ${per(r.parse)}      ${per(r.live)}   ${per(r.stored)}     ${r.verified}`);
}
const [small, large] = rows;
const ratio = (key) => large[key] / small[key];
console.log(`  100k/10k time ratio: JSON.parse ${ratio('parse').toFixed(1)}, live ${ratio('live').toFixed(1)}, history ${ratio('stored').toFixed(1)} (linear target: at most 12)`);

// Lines of the closing table: per path, the 100k run's time per event beside JSON.parse of the
// same records, and its growth over the 10k run against the linear target.
if (process.env.TESSARKA_BENCH_TABLE) {
  const perEvent = (r, key) => `${((r[key] / r.events) * 1000).toFixed(2)} us/event`;
  const tableRows = [
    ['live', 'search event tree, live stream lines into the store'],
    ['stored', 'search event tree, one stored history answer into the store'],
  ].map(([key, what]) => ({
    measure: `${what}, 100,000 events (${CHILDREN} verifications per executor)`,
    figure: perEvent(large, key),
    baseline: `JSON.parse ${perEvent(large, 'parse')}; 10,000 events ${perEvent(small, key)}`,
    ratio: `${ratio(key).toFixed(1)} (time, 100k over 10k)`,
    goal: 'ratio <= 12 (linear growth)',
    holds: ratio(key) <= 12,
  }));
  fs.appendFileSync(process.env.TESSARKA_BENCH_TABLE, tableRows.map((r) => `${JSON.stringify(r)}\n`).join(''));
}
