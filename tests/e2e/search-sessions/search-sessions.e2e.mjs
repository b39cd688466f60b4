// Session list journeys in headless Chromium against the built workspace and the stand-in
// service: rename, delete and clear-all in the sidebar, and a shared link read signed out.
//
//   node search-sessions.e2e.mjs [repo] [--port N] [--shots DIR]
import { assert, blockOutside, clickSettled, launch, screenshots, settled, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, until } from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const shot = screenshots(option('--shots'));
const SIGNED_IN_TOKEN = await signedInToken(repo);

const DEEP = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const QUICK = '7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';

const { test, finish } = suite('search-sessions');
const { server, url: origin, log } = await startStandIn(repo, { port: Number(option('--port') ?? 0), staticRoot: dist });
let browser;
try {
  browser = await launch(repo);

  // The stand-in keeps no state: after the delete, the list answers without the deleted session.
  let listFixture = 'search-sessions-list';
  async function openPage(address, { signedIn = true } = {}) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await blockOutside(context);
    await context.route(`${origin}/api/**`, async (route) => {
      const request = route.request();
      const { pathname } = new URL(request.url());
      const pick = { '/api/v1/search/sessions/list': listFixture }[pathname];
      await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
    });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    if (signedIn) {
      await storeSignIn(page, { token: SIGNED_IN_TOKEN });
    }
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    return { page, problems, close: () => context.close() };
  }
  const logged = (suffix) => log.filter((entry) => entry.path === `/api/v1${suffix}`).map((entry) => JSON.parse(entry.body || 'null'));
  const row = (page, uuid) => page.locator(`li[data-session="${uuid}"]`);

  await test('rename, delete the open session and clear all from the sidebar', async () => {
    const { page, problems, close } = await openPage(`/app/search/${DEEP}`);
    await row(page, QUICK).waitFor({ timeout: 30_000 });
    await shot(page, 'sessions-list');

    // The row menu and the dialogs zoom open: each is clicked once its opening has ended.
    await row(page, QUICK).getByRole('button', { name: 'Session actions' }).click();
    await clickSettled(page.getByRole('menuitem', { name: /Rename/ }));
    const rename = page.getByRole('dialog', { name: 'Rename This Search' });
    await rename.getByRole('textbox').fill('Circuits, renamed');
    await clickSettled(rename.getByRole('button', { name: 'Confirm' }));
    await row(page, QUICK).getByText('Circuits, renamed').waitFor({ timeout: 40_000 });
    assert(JSON.stringify(logged('/search/sessions/rename')) === JSON.stringify([{ session_id: QUICK, name: 'Circuits, renamed' }]), 'rename request');

    await row(page, DEEP).getByRole('button', { name: 'Session actions' }).click();
    await clickSettled(page.getByRole('menuitem', { name: /Delete/ }));
    const remove = page.getByRole('dialog', { name: 'Confirm Deleting this Search' });
    await remove.getByText('After deletion, the search records cannot be restored').waitFor();
    await settled(remove);
    await shot(page, 'sessions-delete');
    listFixture = 'search-sessions-list-after-delete';
    await clickSettled(remove.getByRole('button', { name: 'Confirm' }));
    // A route change inside the page, not a new document.
    await page.waitForURL(`${origin}/app/search`, { waitUntil: 'commit', timeout: 40_000 });
    await until(async () => (await row(page, DEEP).count()) === 0, 'the deleted session leaves the list');
    assert(JSON.stringify(logged('/search/sessions/delete')) === JSON.stringify([{ session_id: DEEP }]), 'delete request');

    await page.getByRole('button', { name: 'Clear All', exact: true }).click();
    const clear = page.getByRole('dialog', { name: 'Are you sure you want to clear all history?' });
    await clickSettled(clear.getByRole('button', { name: 'Confirm' }));
    // A reload of the list after the delete may still be on its way: the one that counts follows
    // the clear-all request.
    await until(async () => {
      const at = log.findIndex((entry) => entry.path === '/api/v1/search/sessions/delete/all');
      return at >= 0 && log.slice(at + 1).some((entry) => entry.path === '/api/v1/search/sessions/list');
    }, 'the list is loaded again after clearing');
    const cleared = logged('/search/sessions/delete/all');
    assert(cleared.length === 1, `one clear-all request, got ${cleared.length}`);
    assert(['search', 'quick_search', 'onboarding', 'survey'].every((c) => cleared[0].category.includes(c)), 'clear-all categories');
    assert(new URL(page.url()).pathname === '/app/search', `lands on /app/search: ${page.url()}`);
    assert(problems.length === 0, problems.join('\n'));
    await close();
  });

  await test('a shared link is readable signed out, without votes', async () => {
    const { page, problems, close } = await openPage('/app/shared/share-9f2c', { signedIn: false });
    // The verified papers' list (the working-flow panel names the same papers in its steps).
    const verified = page.locator('.tsr-verifier-item');
    await verified.getByText('Verify paper ver-1').waitFor({ timeout: 30_000 });
    assert((await page.getByRole('button', { name: 'Like', exact: true }).count()) === 0, 'no like on a shared page');
    assert((await verified.getByText('Verify paper ver-2').count()) === 0, 'a "no" verdict is not listed');
    await shot(page, 'shared-signed-out');
    assert(problems.length === 0, problems.join('\n'));
    await close();
  });
} finally {
  await shutDown(browser, server);
}

finish();
