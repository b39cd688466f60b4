#!/usr/bin/env node
// Times `new URL(input, base)` over the generated cases (a JSON-lines file of
// tests/fixtures/url/generate-cases.mjs), the same inputs bench_url parses.
import { readFileSync } from 'node:fs';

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
}

time('node new URL: all cases', cases);
time('node new URL: valid cases', cases.filter((c) => c.ok));
