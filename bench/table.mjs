#!/usr/bin/env node
// The closing table of `make bench`: one line per measure with its figure, the baseline it is
// measured against in the same run, the ratio of the two, the goal and whether it holds.
//
//   node bench/table.mjs <folder> <rows.json>
//
// <folder> holds the Google Benchmark results of the run (<executable>.json, written with
// --benchmark_out) and table.jsonl, the lines that the bench/*/run scripts append themselves
// (one JSON object each: measure, figure, baseline, ratio, goal, holds, note, and failed: true
// for a bench that broke). <rows.json> says which benchmark of which executable gives each line
// (see bench/table.json). A line whose bench broke, did not run or gave no figure is a failed line:
// the table shows it as FAILED and the script ends with status 1.
import fs from 'node:fs';
import path from 'node:path';

const [folder, rowsFile] = process.argv.slice(2);
const specs = JSON.parse(fs.readFileSync(rowsFile, 'utf8'));
const loaded = new Map();

// The results of one executable, or null when it did not run.
function results(bench) {
  if (!loaded.has(bench)) {
    const file = path.join(folder, `${bench}.json`);
    let value = null;
    try {
      value = JSON.parse(fs.readFileSync(file, 'utf8')).benchmarks;
    } catch {
      value = null;
    }
    loaded.set(bench, value);
  }
  return loaded.get(bench);
}

const toMs = { ns: 1e-6, us: 1e-3, ms: 1, s: 1e3 };

// One benchmark's entry: its median when it ran repeatedly, else its only run.
function entry(bench, name) {
  const list = results(bench);
  if (!list) return null;
  const mine = list.filter((b) => (b.run_name === name || b.run_name.startsWith(`${name}/`)) && !b.error_occurred);
  return mine.find((b) => b.aggregate_name === 'median') ?? mine.find((b) => b.run_type === 'iteration') ?? null;
}

// A figure of a benchmark: its real time in ms, or one of its counters; `names` sums the real
// times of several.
function value(bench, ref) {
  if (ref.names) {
    const parts = ref.names.map((name) => value(bench, { name }));
    return parts.includes(null) ? null : parts.reduce((a, b) => a + b, 0) * (ref.scale ?? 1);
  }
  const e = entry(bench, ref.name);
  if (!e) return null;
  if (ref.counter) return typeof e[ref.counter] === 'number' ? e[ref.counter] * (ref.scale ?? 1) : null;
  return e.real_time * toMs[e.time_unit] * (ref.scale ?? 1);
}

function text(v, unit) {
  if (v === null || v === undefined || Number.isNaN(v)) return 'n/a';
  const digits = Math.abs(v) >= 100 ? 0 : Math.abs(v) >= 10 ? 1 : Math.abs(v) >= 1 ? 2 : 3;
  return `${v.toFixed(digits)}${unit ? ` ${unit}` : ''}`;
}

// Whether the goal holds: {ratio_max}, {ratio_min}, {figure_max}, {figure_min}.
function holds(goal, figure, ratio) {
  const checks = [];
  if (goal.ratio_max !== undefined) checks.push(ratio !== null && ratio <= goal.ratio_max);
  if (goal.ratio_min !== undefined) checks.push(ratio !== null && ratio >= goal.ratio_min);
  if (goal.figure_max !== undefined) checks.push(figure !== null && figure <= goal.figure_max);
  if (goal.figure_min !== undefined) checks.push(figure !== null && figure >= goal.figure_min);
  return checks.length === 0 ? null : checks.every(Boolean);
}

const lines = [];
for (const spec of specs) {
  if (!results(spec.bench)) {
    lines.push({ measure: spec.measure, figure: 'not run', baseline: '', ratio: '', goal: spec.goal?.text ?? '—', holds: null, failed: true, note: `${spec.bench} wrote no results` });
    continue;
  }
  const figure = value(spec.bench, spec.figure);
  if (figure === null) {
    const names = spec.figure.names ?? [spec.figure.name];
    lines.push({ measure: spec.measure, figure: 'no figure', baseline: '', ratio: '', goal: spec.goal?.text ?? '—', holds: null, failed: true, note: `${spec.bench} gave no result for ${names.join(', ')}` });
    continue;
  }
  const baselines = (spec.baseline ?? []).map((b) => ({ ...b, v: value(spec.bench, b) }));
  // The largest of several baselines is the one to come close to.
  const base = baselines.reduce((a, b) => (a === null || (b.v ?? -Infinity) > (a.v ?? -Infinity) ? b : a), null);
  let ratio = null;
  if (spec.ratio) ratio = value(spec.bench, spec.ratio);
  else if (base && figure !== null && base.v) ratio = figure / base.v;
  const unit = spec.figure.unit ?? (spec.figure.counter ? '' : 'ms');
  lines.push({
    measure: spec.measure,
    figure: text(figure, unit),
    baseline: baselines.map((b) => `${b.label} ${text(b.v, b.unit ?? (b.counter ? '' : 'ms'))}`).join('; ') || '—',
    ratio: ratio === null ? '—' : `${text(ratio)}${spec.ratio_label ? ` ${spec.ratio_label}` : ''}`,
    goal: spec.goal?.text ?? '—',
    holds: spec.goal ? holds(spec.goal, figure, ratio) : null,
    note: spec.note ?? '',
  });
}
try {
  for (const line of fs.readFileSync(path.join(folder, 'table.jsonl'), 'utf8').split('\n')) {
    if (line.trim()) lines.push(JSON.parse(line));
  }
} catch {
  // no runner wrote a line
}

const columns = [
  ['measure', 'measure'],
  ['figure', 'figure'],
  ['baseline', 'baseline (same run)'],
  ['ratio', 'ratio'],
  ['goal', 'goal'],
  ['holds', 'holds'],
];
const verdict = (line) => (line.failed ? 'FAILED' : line.holds === null || line.holds === undefined ? '—' : line.holds ? 'yes' : 'NO');
const cell = (line, key) => (key === 'holds' ? verdict(line) : String(line[key] ?? ''));
const widths = columns.map(([key, title]) => Math.max(title.length, ...lines.map((l) => cell(l, key).length)));
const row = (cells) => `| ${cells.map((c, i) => c.padEnd(widths[i])).join(' | ')} |`;
console.log('\n=== bench table (medians; every baseline measured in this run)');
console.log(row(columns.map(([, title]) => title)));
console.log(row(widths.map((w) => '-'.repeat(w))));
for (const line of lines) console.log(row(columns.map(([key]) => cell(line, key))));
const missed = lines.filter((l) => !l.failed && l.holds === false);
const broken = lines.filter((l) => l.failed);
console.log(`\n${lines.filter((l) => !l.failed && l.holds === true).length} goals hold, ${missed.length} not; ${broken.length} failed`);
for (const l of missed) console.log(`  not held: ${l.measure}${l.note ? ` — ${l.note}` : ''}`);
for (const l of broken) console.log(`  FAILED: ${l.measure}${l.note ? ` — ${l.note}` : ''}`);
if (broken.length > 0) process.exitCode = 1;
