// The reader of the built workspace in headless Chromium: an item's PDF (the one-page fixture)
// opens with the quoted passage of `from` and `to` selected, and "Back" returns only to own paths.
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const repo = process.argv[2] ?? path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const requireFromWeb = createRequire(path.join(repo, 'web', 'package.json'));
const { chromium } = requireFromWeb('playwright-core');
const { startService } = await import(path.join(repo, 'tests/fixtures/service/server.mjs'));

const CHROMIUM_FLAGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];
// The item-detail fixture names this address for its PDF; the journey answers it with the file.
const PDF_ADDRESS = 'http://127.0.0.1:18330/files/one-page.pdf';
const PDF_FILE = path.join(repo, 'tests/fixtures/pdf/one-page.pdf');

const results = [];
async function test(name, body) {
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`  ok   ${name}`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`  FAIL ${name}\n       ${String(error?.stack ?? error).split('\n').join('\n       ')}`);
  }
}
const assertEqual = (actual, expected, what) => {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new Error(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
};

const { server, url: origin } = await startService({ staticRoot: path.join(repo, 'web', 'dist') });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-e2e-library-'));
let context;
try {
  context = await chromium.launchPersistentContext(userDataDir, { executablePath: '/usr/bin/chromium', headless: true, args: CHROMIUM_FLAGS });
  await context.route(/^(?!http:\/\/127\.0\.0\.1:)/, (route) => route.abort());
  await context.route(PDF_ADDRESS, (route) =>
    route.fulfill({ path: PDF_FILE, contentType: 'application/pdf', headers: { 'Access-Control-Allow-Origin': '*' } }),
  );

  async function openReader(query, route = '/app/library/files/srv-1') {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await page.goto(`${origin}${route}?${query}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('.textLayer span'), null, { timeout: 60_000 });
    return { page, problems };
  }

  await test('a quoted passage is selected in the opened PDF', async () => {
    const from = encodeURIComponent('Attention lets');
    const to = encodeURIComponent('other token.');
    const { page, problems } = await openReader(`from=${from}&to=${to}&f=${encodeURIComponent('/app/library/col-3')}`);
    await page.waitForFunction(() => String(window.getSelection()).length > 0, null, { timeout: 30_000 });
    assertEqual(await page.evaluate(() => String(window.getSelection())), 'Attention lets every token look at every other token.', 'selection');
    assertEqual(await page.getByText('Page 1 of 1').count(), 1, 'page number');
    await page.getByRole('button', { name: 'Back' }).click();
    await page.waitForURL(`${origin}/app/library/col-3`);
    assertEqual(problems, [], 'page problems');
    await page.close();
  });

  await test('a return path to another origin goes to the library instead', async () => {
    const { page } = await openReader(`f=${encodeURIComponent('//127.0.0.2/steal')}`);
    await page.getByRole('button', { name: 'Back' }).click();
    await page.waitForURL(`${origin}/app/library`);
    await page.close();
  });

  await test('the parser route reads a PDF by its address', async () => {
    const query = `url=${encodeURIComponent(PDF_ADDRESS)}&from=${encodeURIComponent('The end')}&to=${encodeURIComponent('page.')}`;
    const { page } = await openReader(query, '/app/library/parser');
    await page.waitForFunction(() => String(window.getSelection()).length > 0, null, { timeout: 30_000 });
    assertEqual(await page.evaluate(() => String(window.getSelection())), 'The end of the page.', 'selection');
    await page.close();
  });
} catch (error) {
  results.push({ name: 'browser start', ok: false });
  console.log(`  FAIL browser start: ${error?.stack ?? error}`);
} finally {
  await context?.close().catch(() => undefined);
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}

const passed = results.filter((r) => r.ok).length;
const failed = results.length - passed;
console.log(`library-pages: ${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
