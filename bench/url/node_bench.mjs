#!/usr/bin/env node
// Times `new URL(input, base)` over the generated cases (a JSON-lines file of
// tests/fixtures/url/generate-cases.mjs), the same inputs bench_url parses.
import { appendFileSync, readFileSync } from 'node:fs';
import path from 'node:path';

const cases = readFileSync(process.argv[2], 'utf8').trim().split('\n').map((line) => JSON.parse(line));

function parseAll(list) {
  let ok = 0;
  for (const c of list) {
    try {
      new URL(c.input, c.base ?? undefined);
      ok++;
    } catch {
      // refused input
    }
  }
  return ok;
}

function time(name, list) {
  for (let i = 0; i < 20; i++) parseAll(list);  // warm-up
  let rounds = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 2_000_000_000n) {
    parseAll(list);
    rounds++;
    elapsed = process.hrtime.bigint() - start;
  }
  const perSecond = (rounds * list.length) / (Number(elapsed) / 1e9);
  const nsPerUrl = Number(elapsed) / (rounds * list.length);
  console.log(`${name.padEnd(28)} ${String(list.length).padStart(5)} inputs  ` +
    `${(perSecond / 1e6).toFixed(2)} M/s  ${nsPerUrl.toFixed(0)} ns per URL`);
  return nsPerUrl;
}

const nodeNs = time('node new URL: all cases', cases);
time('node new URL: valid cases', cases.filter((c) => c.ok));

// The closing table of `make bench`: this program's parser (bench_url's result of the same run)
// beside Node's URL, per input.
const table = process.env.TESSARKA_BENCH_TABLE;
if (table) {
  let oursNs = null;
  try {
    const results = JSON.parse(readFileSync(path.join(path.dirname(table), 'bench_url.json'), 'utf8'));
    const run = results.benchmarks.find((b) => b.run_name === 'BM_ParseGeneratedCases' && !b.error_occurred);
    if (run && run.items_per_second) oursNs = 1e9 / run.items_per_second;
  } catch {
    // bench_url did not run
  }
  appendFileSync(table, `${JSON.stringify({
    measure: 'URL parsing, generated cases, per input',
    figure: oursNs === null ? 'n/a' : `${oursNs.toFixed(0)} ns`,
    baseline: `Node's URL ${nodeNs.toFixed(0)} ns`,
    ratio: oursNs === null ? '—' : (oursNs / nodeNs).toFixed(2),
    goal: '—',
    holds: null,
  })}\n`);
}
