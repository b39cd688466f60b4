// The shared pieces of the browser suites (tests/e2e/<name>/*.mjs): headless Debian Chromium
// through playwright-core, a block on every address but loopback, the loopback stand-in service,
// a small `test(name, body)` runner and its closing line.
//
//   suiteArgs(importMetaUrl)     { args, option(name), repo, dist }: [repo] [--dist DIR] [--name value ...]
//   chromiumOf(repo)             playwright-core's `chromium`, from web/node_modules
//   launchPersistent(repo, dir, options)  a persistent context on /usr/bin/chromium, outside addresses
//                                blocked (options.onOutside(url) hears each one)
//   launch(repo, options)        a browser on /usr/bin/chromium (block each new context with blockOutside)
//   blockOutside(target, onOutside)  aborts every request not to http://127.0.0.1:<port>
//   startStandIn(repo, options)  the stand-in service (tests/fixtures/service/server.mjs)
//   signedInToken(repo)          the id token the stand-in's refresh answers (it expires in 2100)
//   storeSignIn(page, options)   a stored session as sign-in leaves it, before the page's scripts
//   tempFolder(prefix)           a new folder in the system's temporary folder
//   shutDown(browser, server, ...folders)  closes the browser and the stand-in, removes the folders
//   screenshots(dir)             `shot(page, name, options)`: <dir>/<name>.png, nothing without a dir
//   suite(name, { indent, stackLines })  { test, results, crashed(error, label), finish() }
//   assert(condition, message), assertEqual(actual, expected, what)
//   until(check, message, timeoutMs, everyMs)  polls a condition (the stand-in's request log, say)
//   settled(locator, timeoutMs)  waits until a control is drawn and still (a dialog's or menu's
//                                opening has ended); clickSettled(locator, options) then clicks it
//   RECORDING_BRIDGE             an init script faking the native page API, recording each command
//
// A case prints "ok   <name>" or "FAIL <name>" with its error below; finish() prints
// "<name>: N passed, N failed" and exits 1 when a case failed.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const CHROMIUM = '/usr/bin/chromium';
export const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];
// Everything that is not the loopback server (other hosts, data and blob addresses alike).
export const OUTSIDE = /^(?!http:\/\/127\.0\.0\.1:)/;

// The command line of a suite: an optional repository folder first (default: three folders up
// from the suite's file), then `--name value` options; `--dist` names the built pages (web/dist).
export function suiteArgs(importMetaUrl) {
  const args = process.argv.slice(2);
  const option = (name) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : undefined;
  };
  const repo = args[0] && !args[0].startsWith('--') ? args[0] : path.resolve(path.dirname(fileURLToPath(importMetaUrl)), '../../..');
  return { args, option, repo, dist: option('--dist') ?? path.join(repo, 'web', 'dist') };
}

// Packages of the web workspaces (playwright-core, pdf-lib, ...) resolve from web/.
export const webRequire = (repo) => createRequire(path.join(repo, 'web', 'package.json'));
export const chromiumOf = (repo) => webRequire(repo)('playwright-core').chromium;

export async function blockOutside(target, onOutside) {
  await target.route(OUTSIDE, (route) => {
    onOutside?.(route.request().url());
    return route.abort();
  });
}

export async function launchPersistent(repo, userDataDir, { onOutside, ...options } = {}) {
  const context = await chromiumOf(repo).launchPersistentContext(userDataDir, {
    executablePath: CHROMIUM,
    headless: true,
    args: CHROMIUM_FLAGS,
    ...options,
  });
  await blockOutside(context, onOutside);
  return context;
}

export const launch = (repo, options = {}) =>
  chromiumOf(repo).launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS, ...options });

export async function startStandIn(repo, options) {
  const { startService } = await import(path.join(repo, 'tests/fixtures/service/server.mjs'));
  return startService(options);
}

export async function signedInToken(repo) {
  const { fixtureByName } = await import(path.join(repo, 'tests/fixtures/service/fixtures.mjs'));
  return fixtureByName('user-refresh').body.data.id_token;
}

// The stored user, a refresh token valid for a day and the language, written before the page's
// own scripts run: the page starts signed in and refreshes once against the stand-in.
export const SIGNED_IN_USER = { name: 'Ada', user_id: 'u-42', team_id: 't-1' };
export function storeSignIn(page, { token, lang = 'en', user = SIGNED_IN_USER }) {
  return page.addInitScript(
    ([language, data]) => {
      localStorage.setItem('tsr_user_data', JSON.stringify({ value: data }));
      localStorage.setItem('tsr_refresh_token', JSON.stringify({ value: 'rt-e2e', expiresAtMs: Date.now() + 86_400_000 }));
      localStorage.setItem('tsr_lang', JSON.stringify({ value: language }));
    },
    [lang, { token, ...user }],
  );
}

export const tempFolder = (prefix) => fs.mkdtempSync(path.join(os.tmpdir(), prefix));

// The end of a suite: a browser that fails to close says nothing about the cases, so it is ignored.
export async function shutDown(browser, server, ...folders) {
  await browser?.close().catch(() => undefined);
  server.close();
  for (const folder of folders) fs.rmSync(folder, { recursive: true, force: true });
}

export function screenshots(dir) {
  if (dir) fs.mkdirSync(dir, { recursive: true });
  return async (page, name, options = {}) => {
    if (dir) await page.screenshot({ path: path.join(dir, `${name}.png`), ...options });
  };
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}
export const assertEqual = (actual, expected, what) =>
  assert(JSON.stringify(actual) === JSON.stringify(expected), `${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);

// `indent` leads every line; `stackLines` keeps only the first lines of a failure's stack.
export function suite(name, { indent = '  ', stackLines } = {}) {
  const results = [];
  const below = `${indent}     `;
  const text = (error) => String(error?.stack ?? error);
  async function test(caseName, body) {
    try {
      await body();
      results.push({ name: caseName, ok: true });
      console.log(`${indent}ok   ${caseName}`);
    } catch (error) {
      results.push({ name: caseName, ok: false });
      const lines = text(error).split('\n').slice(0, stackLines);
      console.log(`${indent}FAIL ${caseName}\n${below}${lines.join(`\n${below}`)}`);
    }
  }
  // A failure outside any case (the browser did not start, say) counts as one failed case.
  function crashed(error, label) {
    results.push({ name: label ?? '', ok: false });
    console.log(`${indent}FAIL ${label ? `${label}: ` : ''}${text(error)}`);
  }
  function finish() {
    const failed = results.filter((r) => !r.ok).length;
    console.log(`${name}: ${results.length - failed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
  }
  return { test, results, crashed, finish };
}

// An init script that fakes the page API the native shell injects: every command answers null
// and is recorded in `window.__bridgeCalls`; events are accepted and never fire.
export const RECORDING_BRIDGE = `
  window.__bridgeCalls = [];
  window.isTessarkaDesktop = true;
  window.__TESSARKA__ = {
    core: {
      invoke: (name, args) => { window.__bridgeCalls.push({ name, args }); return Promise.resolve(null); },
      convertFileSrc: (p, protocol = 'asset') => protocol + '://localhost/' + encodeURIComponent(p),
    },
    event: { listen: () => Promise.resolve(() => {}), emit: () => Promise.resolve() },
  };
`;

// Polls `check` (sync or async) until it holds; throws `message` after `timeoutMs` (generous: a
// loaded machine runs the suites side by side, and a check that holds returns at once).
export async function until(check, message, timeoutMs = 30_000, everyMs = 50) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(message);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}

// Whether an element is drawn and still: shown, neither it nor a box around it transparent, and no
// animation or transition running on it or on a box around it (endless ones, like a spinner's,
// aside). Runs in the page.
function drawnAndStill(element) {
  if (!element.checkVisibility({ opacityProperty: true, visibilityProperty: true })) return false;
  return !document
    .getAnimations()
    .some((a) => a.playState === 'running' && a.effect?.getComputedTiming().iterations !== Infinity && a.effect.target?.contains(element));
}

// Waits until the control `locator` finds is drawn and still. A dialog or menu that opens is laid
// out at its place but transparent for a few frames before its zoom begins, and Playwright takes a
// transparent control that stands still for one ready to click; a click pressed in those frames and
// released after the zoom began (a busy machine leaves frames between the two) is released
// elsewhere, and the control never gets it.
export async function settled(locator, timeoutMs = 30_000) {
  await locator.waitFor({ timeout: timeoutMs });
  await until(() => locator.evaluate(drawnAndStill, undefined, { timeout: timeoutMs }), `${locator} is still moving or transparent`, timeoutMs, 20);
}

export async function clickSettled(locator, options) {
  await settled(locator);
  await locator.click(options);
}
