// The session page opened from the sidebar's history, in the built workspace page (headless
// Chromium, loopback stand-in), signed in, starting on /app/search: from the click on a session's
// row until the first paper of that session's recorded history is painted. Then, on the same page,
// a second session opened right after the first (the session page's code is already there).
// Each run is a fresh page; medians of RUNS.
//
// The history answers are the stand-in's recorded ones: the first session gets its recording as it
// is, the second the same recording under its own id and with its papers named apart, so the
// second session's first paper is told from the first's.
import fs from 'node:fs';
import os from 'node:os';
import { launchPersistent, signedInToken, startStandIn, storeSignIn, suiteArgs, tempFolder } from '../../tests/e2e/lib/browser.mjs';

const { repo, dist } = suiteArgs(import.meta.url);
const RUNS = 7;
const GOAL_MS = 300;

const FIRST = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const SECOND = '3c9e7d21-6b4a-4f10-8e2d-5a7b9c1d3e4f';
const FIRST_PAPER = 'Verify paper ver-1';
const SECOND_PAPER = 'Second look at paper ver-1';

// The recorded answers, fetched through the stand-in by name; the second session's are derived.
async function answerSessions(route) {
  const response = await route.fetch({ headers: { ...route.request().headers(), 'x-fixture': 'search-sessions-list' } });
  const body = await response.json();
  const list = body.data.chat_session_list;
  list.splice(1, 0, { uuid: SECOND, title: 'message passing for chemistry', category: 'search' });
  await route.fulfill({ response, json: body });
}
async function answerHistory(route) {
  const asked = JSON.parse(route.request().postData() || '{}');
  const response = await route.fetch({ headers: { ...route.request().headers(), 'x-fixture': 'search-history' } });
  if (asked.session_id !== SECOND) {
    await route.fulfill({ response });
    return;
  }
  const text = (await response.text()).replaceAll(FIRST, SECOND).replaceAll('Verify paper ver-', 'Second look at paper ver-');
  await route.fulfill({ response, body: text });
}

// Runs in the page: clicks the session's row in the sidebar and resolves with the milliseconds
// until the frame after the one in which a paper card naming `paper` entered the document, with
// marks of where the time went on the way.
const OPEN = ([uuid, paper]) =>
  new Promise((resolve, reject) => {
    const marks = {};
    const t0 = performance.now();
    const mark = (name, at = performance.now()) => {
      if (!(name in marks)) marks[name] = Math.round(at - t0);
    };
    const found = () =>
      [...document.querySelectorAll('.tsr-session-page .tsr-verifier-item')].some((item) => item.textContent.includes(paper));
    new MutationObserver((_, observer) => {
      if (document.querySelector('.tsr-route-fallback')) mark('route fallback shown');
      if (document.querySelector('.tsr-session-page')) mark('session page in the document');
      if (found()) {
        mark('first paper in the document');
        observer.disconnect();
      }
    }).observe(document.body, { childList: true, subtree: true, characterData: true });
    const resources = () => {
      for (const entry of performance.getEntriesByType('resource')) {
        if (entry.startTime < t0) continue;
        if (entry.name.includes('/api/v1/search/history')) {
          mark('history asked', entry.startTime);
          mark('history answered', entry.responseEnd);
        } else if (/\/assets\/.*\.js$/.test(entry.name)) {
          marks['scripts loaded'] = Math.max(marks['scripts loaded'] ?? 0, Math.round(entry.responseEnd - t0));
        }
      }
    };
    const row = document.querySelector(`li[data-session="${uuid}"]`);
    if (!row) {
      reject(new Error(`no history row for ${uuid}`));
      return;
    }
    row.click();
    const deadline = t0 + 60_000;
    const check = () => {
      if (found())
        requestAnimationFrame(() => {
          const ms = performance.now() - t0;
          resources();
          resolve({ ms, marks });
        });
      else if (performance.now() > deadline) reject(new Error(`no paper of ${uuid} within 60 s`));
      else requestAnimationFrame(check);
    };
    check();
  });

// The page has settled: no resource (a request or a module the page loads while idle) has
// finished for a second, seen from an idle moment of the main thread.
const QUIET_MS = 1000;
async function settled(page) {
  await page.waitForLoadState('networkidle');
  await page.evaluate(
    (quiet) =>
      new Promise((resolve) => {
        let last = performance.now();
        const observer = new PerformanceObserver(() => (last = performance.now()));
        observer.observe({ type: 'resource' });
        const check = () =>
          requestIdleCallback(
            () => {
              if (performance.now() - last < quiet) setTimeout(check, 100);
              else {
                observer.disconnect();
                resolve();
              }
            },
            { timeout: 5000 },
          );
        check();
      }),
    QUIET_MS,
  );
}

const token = await signedInToken(repo);
const { server, url: origin } = await startStandIn(repo, { staticRoot: dist });
const userDataDir = tempFolder('tsr-bench-session-');
const context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 800 } });
await context.route(/\/api\/v1\/search\/sessions\/list$/, answerSessions);
await context.route(/\/api\/v1\/search\/history$/, answerHistory);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const cases = [
  { name: 'first session opened', uuid: FIRST, paper: FIRST_PAPER, samples: [], marks: [] },
  { name: 'second session opened right after', uuid: SECOND, paper: SECOND_PAPER, samples: [], marks: [] },
];
const tableRows = [];
try {
  for (let i = 0; i < RUNS; i += 1) {
    const page = await context.newPage();
    await storeSignIn(page, { token });
    await page.goto(`${origin}/app/search`);
    await page.waitForSelector(`li[data-session="${SECOND}"]`, { timeout: 30_000 });
    for (const item of cases) {
      await settled(page);
      const result = await page.evaluate(OPEN, [item.uuid, item.paper]);
      item.samples.push(result.ms);
      item.marks.push(result.marks);
    }
    await page.close();
  }
  for (const item of cases) {
    const ms = median(item.samples);
    const names = [...new Set(item.marks.flatMap((m) => Object.keys(m)))];
    // A mark some runs did not reach (the loading spinner, once the page's code is there) is told
    // with the number of runs that did.
    const where = names
      .map((name) => {
        const seen = item.marks.filter((m) => name in m).map((m) => m[name]);
        return `${name} ${median(seen)} ms${seen.length < RUNS ? ` (${seen.length} of ${RUNS} runs)` : ''}`;
      })
      .join(', ');
    console.log(
      `session page, ${item.name}: first paper painted ${ms.toFixed(1)} ms (median of ${RUNS}; ${item.samples
        .map((s) => s.toFixed(0))
        .join(', ')}); ${where}; goal <= ${GOAL_MS} ms`,
    );
    tableRows.push({
      measure: `workspace page: session page opened from the sidebar's history (${item.name}) until its first paper is painted`,
      figure: `${ms.toFixed(0)} ms`,
      baseline: '',
      ratio: '',
      goal: `<= ${GOAL_MS} ms`,
      holds: ms <= GOAL_MS,
      note: `headless Chromium, load ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores; ${where}`,
    });
  }
} finally {
  await context.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
if (process.env.TESSARKA_BENCH_TABLE) {
  fs.appendFileSync(process.env.TESSARKA_BENCH_TABLE, tableRows.map((r) => `${JSON.stringify(r)}\n`).join(''));
}
