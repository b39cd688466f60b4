// The library pages of the built workspace in headless Chromium: an item's PDF (the one-page
// fixture) opens with the quoted passage of `from` and `to` selected, "Back" returns only to own
// paths, a chunk opens its item, and a signed-in user uploads two PDFs until the list reloads.
import fs from 'node:fs';
import path from 'node:path';
import { assert, assertEqual, launchPersistent, shutDown, startStandIn, suite, suiteArgs, tempFolder, until } from '../lib/browser.mjs';

const { repo } = suiteArgs(import.meta.url);
// The item-detail fixture names this address for its PDF; the journey answers it with the file.
const PDF_ADDRESS = 'http://127.0.0.1:18330/files/one-page.pdf';
const PDF_FILE = path.join(repo, 'tests/fixtures/pdf/one-page.pdf');

const { test, crashed, finish } = suite('library-pages');
// Waits for a condition on the stand-in's request log.
const untilLogged = (check, what) => until(check, `gave up waiting: ${what}`, 30_000, 100);

// A fixed port of this suite: the journey's object-store credential names it as its endpoint.
const PORT = 18640;
const { server, url: origin, log } = await startStandIn(repo, {
  port: PORT,
  staticRoot: path.join(repo, 'web', 'dist'),
  prefer: ['oss-credential-journey'],
});
const requestsTo = (method, pattern) => log.filter((entry) => entry.method === method && pattern.test(entry.path));
const userDataDir = tempFolder('tsr-e2e-library-');
let context;
try {
  context = await launchPersistent(repo, userDataDir);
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
  await test('a chunk opens its item at the chunk\'s page', async () => {
    const page = await context.newPage();
    await page.goto(`${origin}/app/library/chunks/ch1`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('.textLayer span'), null, { timeout: 60_000 });
    assertEqual(requestsTo('GET', /^\/api\/v1\/kb\/items\/chunks\/ch1$/).length, 1, 'chunk requests');
    assertEqual(requestsTo('GET', /^\/api\/v1\/kb\/items\/item-1$/).length, 1, 'item requests');
    assertEqual(await page.getByText('Page 1 of 1').count(), 1, 'page number');
    await page.close();
  });

  await test('a signed-in user uploads two PDFs and the list reloads', async () => {
    const files = tempFolder('tsr-e2e-upload-');
    const pdfs = ['first.pdf', 'second.pdf'].map((name) => {
      const file = path.join(files, name);
      fs.copyFileSync(PDF_FILE, file);
      return file;
    });
    const page = await context.newPage();
    await page.addInitScript(() => localStorage.setItem('tsr_lang', JSON.stringify({ value: 'en' })));
    await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
    await page.getByText('Sign in to Create Your Own Library.').waitFor();
    await page.locator('.login-layout').getByRole('button', { name: 'Sign In', exact: true }).click();
    await page.waitForFunction(() => localStorage.getItem('tsr_user_data') !== null, null, { timeout: 40_000 });
    await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
    await page.locator('.ant-table-row').first().waitFor({ timeout: 40_000 });
    const listsBefore = requestsTo('GET', /^\/api\/v1\/kb\/libraries\/items$/).length;

    await page.getByRole('button', { name: 'Add' }).click();
    await page.locator('[data-testid="upload-input-header-add-file"]').setInputFiles(pdfs);
    await page.getByRole('status', { name: 'Uploads' }).waitFor({ timeout: 40_000 });
    await page.waitForFunction(() => !document.querySelector('.tsr-upload-indicator'), null, { timeout: 60_000 });
    await untilLogged(() => requestsTo('GET', /^\/api\/v1\/kb\/libraries\/items$/).length > listsBefore, 'the list reloaded');
    assertEqual(requestsTo('PUT', /^\/api\/v1\/oss-put\/uploads\/u-42\//).length, 2, 'object-store puts');
    const attachments = requestsTo('POST', /^\/api\/v1\/kb\/items\/attachment$/).map((entry) => JSON.parse(entry.body).file_name);
    assertEqual(attachments, ['first.pdf', 'second.pdf'], 'attachment records');
    await page.close();
    fs.rmSync(files, { recursive: true, force: true });
  });
} catch (error) {
  crashed(error, 'browser start');
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
