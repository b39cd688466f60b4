// Sign-in through the stand-in provider, the boot's refresh, a forged return, and the desktop
// update flow with an injected page API, in headless Chromium against the loopback stand-in.
import path from 'node:path';
import { assert, assertEqual, launchPersistent, shutDown, startStandIn, suite, suiteArgs, tempFolder, until } from '../lib/browser.mjs';

const { repo } = suiteArgs(import.meta.url);

// A fake of the native page API: the first update check offers 0.2.0, later ones nothing;
// `__emitDesktop` plays a shell event to the page's listeners.
const FAKE_BRIDGE = `
  window.__bridgeCalls = [];
  window.__listeners = {};
  let checks = 0;
  window.isTessarkaDesktop = true;
  window.__TESSARKA__ = {
    core: {
      invoke: (name, args) => {
        window.__bridgeCalls.push({ name, args });
        if (name === 'check_for_update') {
          checks += 1;
          return Promise.resolve(checks === 1 ? { version: '0.2.0', currentVersion: '0.1.18', body: 'notes', date: null } : null);
        }
        return Promise.resolve(null);
      },
      convertFileSrc: (p, protocol = 'asset') => protocol + '://localhost/' + encodeURIComponent(p),
    },
    event: {
      listen: (name, handler) => {
        (window.__listeners[name] ??= []).push(handler);
        return Promise.resolve(() => {});
      },
      emit: () => Promise.resolve(),
    },
  };
  window.__emitDesktop = (name) => (window.__listeners[name] ?? []).forEach((h) => h({ event: name, payload: null }));
`;

const { test, crashed, finish } = suite('workspace-auth');
const { server, url: origin, log } = await startStandIn(repo, { staticRoot: path.join(repo, 'web', 'dist') });
const userDataDir = tempFolder('tsr-e2e-auth-');
const requestsTo = (p) => log.filter((entry) => entry.path === p);
let context;
try {
  context = await launchPersistent(repo, userDataDir);
  const page = await context.newPage();
  const consoleLines = [];
  page.on('console', (message) => consoleLines.push(message.text()));
  // The search entry screen, as the route table renders it for "/app/search".
  const SCREENS = { NewScholarSearch: '.tsr-new-search' };
  const screenShown = (name) => page.waitForSelector(SCREENS[name] ?? `[data-screen="${name}"]`, { timeout: 30_000 });

  await test('a visitor start at a legacy address lands on the search page as a visitor', async () => {
    await page.goto(`${origin}/app/ai-feeds?x=1`);
    await screenShown('NewScholarSearch');
    assertEqual(await page.evaluate(() => location.pathname + location.search), '/app/search?x=1', 'address');
    await page.waitForFunction(() => localStorage.getItem('tsr_visitor') !== null);
    assertEqual(requestsTo('/api/v1/auth/visitor/new').length, 1, 'visitor requests');
    assertEqual(requestsTo('/api/v1/auth/user/refresh').length, 0, 'refresh requests');
  });

  await test('Sign In goes through the provider and back; the code is exchanged once', async () => {
    await page.getByRole('button', { name: 'Sign In' }).click();
    await page.waitForFunction(() => localStorage.getItem('tsr_user_data') !== null, null, { timeout: 30_000 });
    await page.waitForFunction(() => !location.search.includes('code='));
    const [authorize] = requestsTo('/oidc/auth');
    const sent = new URLSearchParams(authorize.query);
    assertEqual(sent.get('redirect_uri'), `${origin}/app/search`, 'redirect_uri');
    assert(/^\{"csrf":"[0-9a-f]{32}"\}$/.test(sent.get('state')), `state ${sent.get('state')}`);
    const exchanges = requestsTo('/api/v1/auth/user/callback');
    assertEqual(exchanges.length, 1, 'exchanges');
    const query = new URLSearchParams(exchanges[0].query);
    assertEqual([query.get('code'), query.get('redirect_uri'), query.get('visitor_id')], ['stand-in-code-1', `${origin}/app/search`, 'v-7f3c'], 'exchange');
    await page.waitForSelector('.auth-buttons', { state: 'detached' });
    assertEqual(await page.evaluate(() => [localStorage.getItem('tsr_visitor'), localStorage.getItem('tsr_oidc_state')]), [null, null], 'keys');
  });

  await test('a reload restores the session with exactly one refresh', async () => {
    const before = requestsTo('/api/v1/auth/user/refresh').length;
    const linesBefore = consoleLines.length;
    await page.reload();
    await screenShown('NewScholarSearch');
    await until(() => requestsTo('/api/v1/auth/user/refresh').length > before, 'a refresh after the reload', 30_000);
    // The start logs its end once the refresh's answer is in: a second refresh of the same start
    // would have been asked by then.
    await until(() => consoleLines.slice(linesBefore).includes('App initialization complete'), 'the start ended');
    assertEqual(requestsTo('/api/v1/auth/user/refresh').length - before, 1, 'refreshes');
    const body = JSON.parse(requestsTo('/api/v1/auth/user/refresh').at(-1).body);
    assertEqual(body, { refresh_token: 'rt-fixture-0001', user_id: 'u-42' }, 'refresh body');
    assertEqual(await page.locator('.auth-buttons').count(), 0, 'sign-in entries');
  });

  await test('a forged return exchanges nothing', async () => {
    await page.evaluate(() => localStorage.clear());
    await page.goto(`${origin}/app/search`);
    await screenShown('NewScholarSearch');
    const before = requestsTo('/api/v1/auth/user/callback').length;
    const forged = encodeURIComponent(JSON.stringify({ csrf: '0'.repeat(32) }));
    await page.goto(`${origin}/app/search?code=forged-code&state=${forged}`);
    await screenShown('NewScholarSearch');
    // The refused return leaves the address and says so: the page has decided on it.
    await page.waitForFunction(() => !location.search.includes('code='), null, { timeout: 30_000 });
    await page.getByText('Sign-in did not complete. Please sign in again.').waitFor();
    assertEqual(requestsTo('/api/v1/auth/user/callback').length - before, 0, 'exchanges');
    assertEqual(await page.evaluate(() => localStorage.getItem('tsr_user_data')), null, 'user');
    const leaked = consoleLines.filter((line) => /stand-in-code|forged-code|rt-fixture|eyJ/.test(line));
    assertEqual(leaked, [], 'console lines with a code or token');
  });

  await test('a sign-in whose exchange is slow shows its progress; its end cleans the address', async () => {
    await page.evaluate(() => localStorage.clear());
    await page.goto(`${origin}/app/search`);
    await screenShown('NewScholarSearch');
    let release = null;
    const exchange = /\/api\/v1\/auth\/user\/callback(\?|$)/;
    await page.route(exchange, (route) => {
      release = () => route.continue();
    });
    try {
      await page.getByRole('button', { name: 'Sign In' }).click();
      await until(() => release !== null, 'no exchange of the returned code', 30_000);
      // Back from the provider, the code is being exchanged: the page says so.
      await page.getByText('Signing you in...').waitFor({ timeout: 30_000 });
      assert(await page.evaluate(() => location.search.includes('code=')), 'the code left the address before the exchange ended');
      release();
      await page.waitForFunction(() => localStorage.getItem('tsr_user_data') !== null, null, { timeout: 30_000 });
      await page.waitForFunction(() => !/[?&](code|state)=/.test(location.search), null, { timeout: 30_000 });
      await page.getByText('Signing you in...').waitFor({ state: 'detached', timeout: 30_000 });
    } finally {
      await page.unroute(exchange);
    }
  });

  // A held exchange ends without its answer: the user cancels it, or it gives up after 30 s (the
  // page's clock is moved on). Either way the sign-in did not complete, the address is clean, the
  // user is not signed in, and Sign In on the notice signs the user in.
  // The signed-in page of the journeys above would write its session back into the shared storage.
  if (!page.isClosed()) await page.goto('about:blank');
  for (const [how, end] of [
    ['Cancel', (held) => held.getByRole('button', { name: 'Cancel' }).click()],
    ['the 30 s wait', (held) => held.page().clock.fastForward(30_000)],
  ]) {
    await test(`a held exchange ends with ${how}: not signed in, the address clean, Sign In again works`, async () => {
      const held = await context.newPage();
      try {
        await held.clock.install();
        // The storage is emptied from a document of the origin that does not start the workspace.
        await held.goto(`${origin}/api/v1/not-a-page`);
        await held.evaluate(() => localStorage.clear());
        await held.goto(`${origin}/app/search`);
        await held.waitForSelector('.tsr-new-search', { timeout: 30_000 });
        let release = null;
        const exchange = /\/api\/v1\/auth\/user\/callback(\?|$)/;
        await held.route(exchange, (route) => {
          release = () => route.continue().catch(() => undefined);
        });
        await held.getByRole('button', { name: 'Sign In' }).click();
        await until(() => release !== null, 'no exchange of the returned code', 30_000);
        const progress = held.locator('.ant-message-notice', { hasText: 'Signing you in...' });
        await progress.waitFor({ timeout: 30_000 });
        await end(progress);
        await held.getByText('Sign-in did not complete. Please sign in again.').waitFor({ timeout: 30_000 });
        await held.waitForFunction(() => !/[?&](code|state)=/.test(location.search), null, { timeout: 30_000 });
        await progress.waitFor({ state: 'detached', timeout: 30_000 });
        assertEqual(await held.evaluate(() => localStorage.getItem('tsr_user_data')), null, 'user');
        // The page gave the exchange up (its request was aborted); the next one goes through.
        release();
        await held.unroute(exchange);
        await held.locator('.ant-message-notice').getByRole('button', { name: 'Sign In' }).click();
        await held.waitForFunction(() => localStorage.getItem('tsr_user_data') !== null, null, { timeout: 30_000 });
        await held.waitForFunction(() => !location.search.includes('code='), null, { timeout: 30_000 });
      } finally {
        await held.close();
      }
    });
  }

  await test('desktop: the automatic check offers the update, Confirm installs it; the menu event runs a manual check', async () => {
    const desktop = await context.newPage();
    await desktop.addInitScript(FAKE_BRIDGE);
    await desktop.goto(`${origin}/app/search`);
    await desktop.getByText('Version 0.2.0 is available').waitFor({ timeout: 30_000 });
    await desktop.getByRole('button', { name: 'Confirm' }).click();
    await desktop.waitForFunction(() => window.__bridgeCalls.some((c) => c.name === 'download_and_install_update'));
    const install = await desktop.evaluate(() => window.__bridgeCalls.find((c) => c.name === 'download_and_install_update').args);
    assertEqual(install, { expectedVersion: '0.2.0' }, 'install arguments');
    await desktop.evaluate(() => window.__emitDesktop('tessarka-check-for-updates'));
    await desktop.getByText("You're already on the latest version.").waitFor({ timeout: 30_000 });
    await desktop.close();
  });
} catch (error) {
  crashed(error, 'browser start');
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
