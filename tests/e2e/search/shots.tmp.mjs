import { launchPersistent, signedInToken, startStandIn, storeSignIn, suiteArgs, tempFolder, shutDown } from '../lib/browser.mjs';
const { repo, dist } = suiteArgs(import.meta.url);
const token = await signedInToken(repo);
const DEEP = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const { server, url: origin } = await startStandIn(repo, { port: 0, staticRoot: dist });
const dir = tempFolder('tsr-shots-');
const context = await launchPersistent(repo, dir, { viewport: { width: 1280, height: 800 } });
await context.route(`${origin}/api/**`, async (route) => {
  const request = route.request();
  const { pathname } = new URL(request.url());
  const pick = { '/api/v1/search/completions': 'search-deep-run', '/api/v1/search/session/new': 'search-session-new', '/api/v1/search/sessions/list': 'search-sessions-list', '/api/v1/search/history': 'search-history' }[pathname];
  await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
});
for (const lang of ['en', 'zh']) for (const width of [1280, 700]) {
  const page = await context.newPage();
  await page.setViewportSize({ width, height: 800 });
  await storeSignIn(page, { token, lang });
  await page.goto(`${origin}/app/search`, { waitUntil: 'load' });
  await page.waitForSelector('.tsr-search-title', { timeout: 60000 });
  await page.waitForTimeout(1500);
  await page.screenshot({ path: `/tmp/search-shots/entry-${lang}-${width}.png` });
  await page.goto(`${origin}/app/search/${DEEP}`, { waitUntil: 'load' });
  try { await page.waitForSelector('.tsr-step-bar-text', { timeout: 60000 }); } catch {}
  await page.waitForTimeout(2000);
  await page.screenshot({ path: `/tmp/search-shots/session-${lang}-${width}.png` });
  const toggle = page.locator('.tsr-step-bar-toggle');
  if (await toggle.count()) { await toggle.click(); await page.waitForTimeout(500); await page.screenshot({ path: `/tmp/search-shots/steps-${lang}-${width}.png` }); }
  await page.close();
}
await shutDown(context, server, dir);
