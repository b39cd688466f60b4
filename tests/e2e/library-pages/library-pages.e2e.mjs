// The library pages of the built workspace in headless Chromium: an item's PDF (the one-page
// fixture) opens with the quoted passage of `from` and `to` selected, "Back" returns only to own
// paths, a chunk opens its item, a long PDF draws only the pages in view and redraws them on zoom,
// a missing file shows its reason until Retry finds it, a page whose data cannot be fetched says so
// in its place until its Retry draws it, a PDF with a font it does not embed keeps its Chinese
// text, a signed-in user uploads two PDFs until the list reloads (each said to be added) and a text
// file named ".pdf" is refused before anything is sent, the library scrolls to its last
// row and its pager by keys and wheel at any window size, and an upload that fails says the file
// was not added, with Retry, on a shelf that never lies over the rows' actions.
//
//   node library-pages.e2e.mjs [repo] [--dist DIR] [--shots DIR]
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {
  assert,
  assertEqual,
  launchPersistent,
  screenshots,
  shutDown,
  signedInToken,
  startStandIn,
  storeSignIn,
  suite,
  suiteArgs,
  tempFolder,
  until,
  webRequire,
} from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const shot = screenshots(option('--shots'));
// The item-detail fixture names this address for its PDF; the journey answers it with the file.
const PDF_ADDRESS = 'http://127.0.0.1:18330/files/one-page.pdf';
const PDF_FILE = path.join(repo, 'tests/fixtures/pdf/one-page.pdf');
// Made here: a 300-page PDF, a PDF whose Chinese text uses a font it does not embed, and an
// address that answers 404 until the case lets it find the file.
const LONG_ADDRESS = 'http://127.0.0.1:18330/files/long.pdf';
const CJK_ADDRESS = 'http://127.0.0.1:18330/files/cjk.pdf';
const LATE_ADDRESS = 'http://127.0.0.1:18330/files/late.pdf';
const LONG_PAGES = 300;

const pdfLib = webRequire(repo)('pdf-lib');

async function longPdf() {
  const doc = await pdfLib.PDFDocument.create();
  const font = await doc.embedFont(pdfLib.StandardFonts.Helvetica);
  for (let number = 1; number <= LONG_PAGES; number += 1) {
    const page = doc.addPage([595, 842]);
    page.drawText(`Page ${number} of the long paper`, { x: 72, y: 760, size: 18, font });
  }
  return Buffer.from(await doc.save());
}

// "中文" in the Adobe-GB1 font STSong-Light, which no reader embeds: the text comes out only with
// the UniGB-UCS2-H and Adobe-GB1-UCS2 character maps.
async function cjkPdf() {
  const { PDFDocument, PDFHexString, PDFName, PDFString, beginText, endText, moveText, setFontAndSize, showText } = pdfLib;
  const doc = await PDFDocument.create();
  const ctx = doc.context;
  const descriptor = ctx.register(
    ctx.obj({ Type: 'FontDescriptor', FontName: 'STSong-Light', Flags: 6, FontBBox: [-25, -254, 1000, 880], ItalicAngle: 0, Ascent: 880, Descent: -120, CapHeight: 880, StemV: 93 }),
  );
  const cidFont = ctx.register(
    ctx.obj({
      Type: 'Font',
      Subtype: 'CIDFontType0',
      BaseFont: 'STSong-Light',
      CIDSystemInfo: { Registry: PDFString.of('Adobe'), Ordering: PDFString.of('GB1'), Supplement: 2 },
      FontDescriptor: descriptor,
      DW: 1000,
    }),
  );
  const font = ctx.register(ctx.obj({ Type: 'Font', Subtype: 'Type0', BaseFont: 'STSong-Light-UniGB-UCS2-H', Encoding: 'UniGB-UCS2-H', DescendantFonts: [cidFont] }));
  const page = doc.addPage([300, 200]);
  page.node.setFontDictionary(PDFName.of('F1'), font);
  page.pushOperators(beginText(), setFontAndSize('F1', 32), moveText(40, 100), showText(PDFHexString.of('4E2D6587')), endText());
  return Buffer.from(await doc.save());
}

// A 300-page PDF whose pages carry text that does not compress, so each page's data lies apart in
// the file (about 1.5 MB) and a page in the middle needs data the first part of the file lacks.
// Its page tree has ten branches of thirty pages, as PDF writers make them: the last page and any
// other are found through their branch (written at the end), without reading the pages before.
async function spreadPdf() {
  const { PDFDocument, PDFName, PDFNumber, PDFPageTree, StandardFonts } = pdfLib;
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let number = 1; number <= LONG_PAGES; number += 1) {
    const page = doc.addPage([595, 842]);
    page.drawText(`Page ${number} of the spread paper`, { x: 72, y: 780, size: 18, font });
    for (let line = 0; line < 40; line += 1) {
      page.drawText(crypto.randomBytes(48).toString('base64'), { x: 72, y: 740 - line * 16, size: 9, font });
    }
  }
  const ctx = doc.context;
  const rootRef = doc.catalog.get(PDFName.of('Pages'));
  const leaves = doc.getPages().map((page) => page.ref);
  const branches = [];
  for (let first = 0; first < leaves.length; first += 30) {
    const kids = leaves.slice(first, first + 30);
    const branch = PDFPageTree.withContext(ctx, rootRef);
    branch.set(PDFName.of('Kids'), ctx.obj(kids));
    branch.set(PDFName.of('Count'), PDFNumber.of(kids.length));
    const branchRef = ctx.register(branch);
    for (const kid of kids) ctx.lookup(kid).set(PDFName.of('Parent'), branchRef);
    branches.push(branchRef);
  }
  const root = doc.catalog.Pages();
  root.set(PDFName.of('Kids'), ctx.obj(branches));
  root.set(PDFName.of('Count'), PDFNumber.of(leaves.length));
  return Buffer.from(await doc.save({ useObjectStreams: false }));
}

// A file server on loopback that answers byte ranges, as a PDF host does: the whole-file request
// sends only the file's first part and then keeps the connection open without sending more, so the
// reader asks for the rest by ranges. While `failMiddle` is set, ranges that reach into the middle
// of the file (40 % to 80 %: the data of pages 120 to 240) are answered 500; the file's head and
// its end (the cross-reference table a PDF is opened by) are served.
function rangeServer(body) {
  const HEAD = 256 * 1024;
  const middle = [Math.floor(body.length * 0.4), Math.floor(body.length * 0.8)];
  const held = new Set();
  const state = { failMiddle: true, ranges: 0, failed: 0 };
  const cors = {
    'Access-Control-Allow-Origin': '*',
    'Access-Control-Allow-Headers': 'Range',
    'Access-Control-Expose-Headers': 'Accept-Ranges, Content-Range, Content-Length',
  };
  const server = http.createServer((req, res) => {
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    const range = /^bytes=(\d+)-(\d+)$/.exec(req.headers.range ?? '');
    if (!range) {
      res.writeHead(200, { ...cors, 'Content-Type': 'application/pdf', 'Content-Length': body.length, 'Accept-Ranges': 'bytes' });
      res.write(body.subarray(0, HEAD));
      held.add(res);
      res.on('close', () => held.delete(res));
      return;
    }
    state.ranges += 1;
    const start = Number(range[1]);
    const end = Math.min(Number(range[2]), body.length - 1);
    if (state.failMiddle && start < middle[1] && end >= middle[0]) {
      state.failed += 1;
      res.writeHead(500, cors).end('store unavailable');
      return;
    }
    res.writeHead(206, { ...cors, 'Content-Type': 'application/pdf', 'Content-Length': end - start + 1, 'Content-Range': `bytes ${start}-${end}/${body.length}` });
    res.end(body.subarray(start, end + 1));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const close = () => {
        for (const res of held) res.destroy();
        server.close();
      };
      resolve({ address: `http://127.0.0.1:${server.address().port}/spread.pdf`, state, close });
    });
  });
}

const { test, crashed, finish } = suite('library-pages');
// Waits for a condition on the stand-in's request log.
const untilLogged = (check, what) => until(check, `gave up waiting: ${what}`, 30_000, 100);

// A fixed port of this suite: the journey's object-store credential names it as its endpoint.
const PORT = 18640;
// The library lists the recorded 30-item page: longer than any window.
const { server, url: origin, log } = await startStandIn(repo, {
  port: PORT,
  staticRoot: dist,
  prefer: ['oss-credential-journey', 'library-items-long-page'],
});
const LAST_TITLE = 'Going Deeper with Convolutions';
const requestsTo = (method, pattern) => log.filter((entry) => entry.method === method && pattern.test(entry.path));
const userDataDir = tempFolder('tsr-e2e-library-');
let context;
try {
  context = await launchPersistent(repo, userDataDir);
  await context.route(PDF_ADDRESS, (route) =>
    route.fulfill({ path: PDF_FILE, contentType: 'application/pdf', headers: { 'Access-Control-Allow-Origin': '*' } }),
  );
  const servePdf = (body) => (route) =>
    route.fulfill({ body, contentType: 'application/pdf', headers: { 'Access-Control-Allow-Origin': '*' } });
  await context.route(LONG_ADDRESS, servePdf(await longPdf()));
  await context.route(CJK_ADDRESS, servePdf(await cjkPdf()));
  let lateFileThere = false;
  await context.route(LATE_ADDRESS, (route) =>
    lateFileThere
      ? route.fulfill({ path: PDF_FILE, contentType: 'application/pdf', headers: { 'Access-Control-Allow-Origin': '*' } })
      : route.fulfill({ status: 404, body: 'not found', headers: { 'Access-Control-Allow-Origin': '*' } }),
  );
  const parserRoute = (address) => `/app/library/parser?url=${encodeURIComponent(address)}`;
  // The pages holding a canvas drawn at the given scale.
  const drawnPages = (page, scale) =>
    page.evaluate(
      (s) => Array.from(document.querySelectorAll(`.tsr-reader__page canvas[data-scale="${s}"]`)).map((c) => Number(c.parentElement.dataset.page)),
      String(scale),
    );
  const canvasCount = (page) => page.evaluate(() => document.querySelectorAll('.tsr-reader__page canvas').length);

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

  await test('a 300-page PDF draws only the pages in view and a margin', async () => {
    const page = await context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(`${origin}${parserRoute(LONG_ADDRESS)}`, { waitUntil: 'load' });
    await page.getByLabel('Loading the PDF').waitFor({ timeout: 60_000 }).catch(() => undefined);
    await page.waitForFunction(() => document.querySelector('.tsr-reader__page canvas[data-scale="1"]'), null, { timeout: 60_000 });
    assertEqual(await page.getByLabel('Loading the PDF').count(), 0, 'spinner after the first page');
    assertEqual(await page.locator('.tsr-reader__page').count(), LONG_PAGES, 'page holders');
    assertEqual(await page.getByText(`Page 1 of ${LONG_PAGES}`).count(), 1, 'page number');
    const first = await drawnPages(page, 1);
    assert(first.includes(1) && first.length <= 6, `drawn at the top: ${first}`);
    assert((await canvasCount(page)) <= 6, 'canvases at the top');
    // The full scroll height stands although almost nothing is drawn.
    const height = await page.evaluate(() => document.querySelector('.tsr-reader__pages').scrollHeight);
    assert(height > LONG_PAGES * 842, `scroll height ${height}`);

    await page.evaluate(() => {
      const pages = document.querySelector('.tsr-reader__pages');
      pages.scrollTop = document.querySelector('.tsr-reader__page[data-page="150"]').offsetTop;
    });
    await page.waitForFunction(() => document.querySelector('.tsr-reader__page[data-page="150"] canvas[data-scale="1"]'), null, { timeout: 30_000 });
    await page.getByText(`Page 150 of ${LONG_PAGES}`).waitFor();
    await page.waitForFunction(() => !document.querySelector('.tsr-reader__page[data-page="1"] canvas'), null, { timeout: 30_000 });
    const middle = await drawnPages(page, 1);
    assert(middle.includes(150) && middle.every((n) => n >= 147 && n <= 153), `drawn in the middle: ${middle}`);
    assert((await canvasCount(page)) <= 6, 'canvases in the middle');
    await page.getByText('Page 150 of the long paper').waitFor();
    await page.close();
  });

  await test('zoom redraws the pages in view at the chosen step', async () => {
    const page = await context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.goto(`${origin}${parserRoute(LONG_ADDRESS)}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('.tsr-reader__page canvas[data-scale="1"]'), null, { timeout: 60_000 });
    const widthOf = () => page.evaluate(() => document.querySelector('.tsr-reader__page[data-page="1"] canvas').getBoundingClientRect().width);
    assertEqual(Math.round(await widthOf()), 595, 'width at 100%');
    await page.getByRole('button', { name: 'Zoom in' }).click();
    await page.getByText('125%', { exact: true }).waitFor();
    await page.waitForFunction(() => document.querySelector('.tsr-reader__page[data-page="1"] canvas[data-scale="1.25"]'), null, { timeout: 30_000 });
    assertEqual(Math.round(await widthOf()), Math.round(595 * 1.25), 'width at 125%');
    for (let i = 0; i < 2; i += 1) await page.getByRole('button', { name: 'Zoom out' }).click();
    await page.getByText('80%', { exact: true }).waitFor();
    await page.waitForFunction(() => document.querySelector('.tsr-reader__page[data-page="1"] canvas[data-scale="0.8"]'), null, { timeout: 30_000 });
    assertEqual(Math.round(await widthOf()), Math.round(595 * 0.8), 'width at 80%');
    assertEqual(await drawnPages(page, 1), [], 'pages left at 100%');
    await page.close();
  });

  await test('a missing file shows its reason until Retry finds it', async () => {
    const page = await context.newPage();
    await page.goto(`${origin}${parserRoute(LATE_ADDRESS)}`, { waitUntil: 'load' });
    await page.getByText('The PDF could not be opened').waitFor({ timeout: 60_000 });
    await page.getByText('The file was not found.').waitFor();
    lateFileThere = true;
    await page.getByRole('button', { name: 'Retry' }).click();
    await page.waitForFunction(() => document.querySelector('.textLayer span'), null, { timeout: 60_000 });
    assertEqual(await page.getByText('The PDF could not be opened').count(), 0, 'failure after Retry');
    await page.close();
  });

  await test('a page whose data cannot be fetched says so in its place; its Retry draws it, the other pages stay', async () => {
    const files = await rangeServer(await spreadPdf());
    const page = await context.newPage();
    try {
      await page.setViewportSize({ width: 1280, height: 800 });
      const problems = [];
      page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
      await page.goto(`${origin}${parserRoute(files.address)}`, { waitUntil: 'load' });
      await page.waitForFunction(() => document.querySelector('.tsr-reader__page[data-page="1"] canvas[data-scale="1"]'), null, { timeout: 60_000 });
      await page.locator('.tsr-reader__page[data-page="1"] .textLayer').getByText('Page 1 of the spread paper').waitFor({ timeout: 30_000 });
      assert(files.state.ranges > 0, 'the reader asked for no byte range: the journey does not reach the failure it is for');

      const scrollTo = (number) =>
        page.evaluate((n) => {
          const pages = document.querySelector('.tsr-reader__pages');
          pages.scrollTop = document.querySelector(`.tsr-reader__page[data-page="${n}"]`).offsetTop;
        }, number);
      await scrollTo(200);
      // pdf.js leaves the pages that wait on a refused byte range waiting for ever (its worker
      // drops the refusal); the reader fails them once the file has stopped arriving.
      const failed = page.locator('.tsr-reader__page[data-page="200"] [role="alert"]');
      await failed.getByText('Page 200 could not be shown').waitFor({ timeout: 120_000 });
      await failed.getByText('The file stopped arriving. Check the connection and retry.').waitFor();
      assert(files.state.failed > 0, 'no byte range was refused');
      assertEqual(await page.getByText('The PDF could not be opened').count(), 0, 'the whole reader failed');
      assertEqual(await page.getByLabel('Loading the PDF').count(), 0, 'spinner over the reader');

      // The pages read before the failure are drawn again when they come back into view.
      await scrollTo(1);
      await page.waitForFunction(() => document.querySelector('.tsr-reader__page[data-page="1"] canvas[data-scale="1"]'), null, { timeout: 30_000 });
      assertEqual(await page.locator('.tsr-reader__page[data-page="1"] [role="alert"]').count(), 0, 'failure on page 1');

      files.state.failMiddle = false;
      await scrollTo(200);
      await page.getByRole('button', { name: 'Retry page 200' }).click();
      await page.locator('.tsr-reader__page[data-page="200"] .textLayer').getByText('Page 200 of the spread paper').waitFor({ timeout: 60_000 });
      assertEqual(await failed.count(), 0, 'failure after Retry');
      // The refusal the worker drops reaches the page as an error of its own.
      assertEqual(problems.filter((problem) => !problem.endsWith('UnexpectedResponseException')), [], 'page problems');
    } finally {
      await page.close();
      files.close();
    }
  });

  await test('a PDF with a Chinese font it does not embed keeps its text', async () => {
    const page = await context.newPage();
    await page.goto(`${origin}${parserRoute(CJK_ADDRESS)}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.querySelector('.textLayer span'), null, { timeout: 60_000 });
    assertEqual(await page.evaluate(() => document.querySelector('.textLayer').textContent), '中文', 'text layer');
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
    // The notices the page shows, each kept here whether or not it is still on the screen.
    await page.addInitScript(() => {
      window.__texts = [];
      new MutationObserver((records) => {
        for (const record of records) for (const node of record.addedNodes) window.__texts.push(node.textContent ?? '');
      }).observe(document, { childList: true, subtree: true });
    });
    await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
    await page.getByText('Sign in to Create Your Own Library.').waitFor();
    await page.locator('.login-layout').getByRole('button', { name: 'Sign In', exact: true }).click();
    await page.waitForFunction(() => localStorage.getItem('tsr_user_data') !== null, null, { timeout: 40_000 });
    await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
    await page.locator('.ant-table-row').first().waitFor({ timeout: 40_000 });
    const listsBefore = requestsTo('GET', /^\/api\/v1\/kb\/libraries\/items$/).length;

    await page.getByRole('button', { name: 'Add' }).click();
    await page.getByRole('menuitem', { name: 'Upload PDF' }).waitFor({ timeout: 20_000 });
    const picker = page.locator('[data-testid="upload-input-header-add-file"]');
    await picker.setInputFiles(pdfs);
    // The shelf shows while the files go up, then goes; on a busy machine it may come and go
    // between two looks at the screen, so its coming is read from what the page was given.
    const shelfShown = () => page.evaluate(() => window.__texts.some((text) => text.startsWith('Uploads')));
    await until(shelfShown, 'the uploads shelf never showed', 40_000).catch(async (error) => {
      const sent = log.filter((entry) => /^\/api\/v1\/(kb\/items|oss-put)/.test(entry.path)).map((entry) => `${entry.method} ${entry.path}`);
      throw new Error(`${error.message}; the picker holds ${await picker.evaluate((input) => input.files?.length ?? 0)} files; sent: ${sent.join(', ') || 'nothing'}`);
    });
    await page.waitForFunction(() => !document.querySelector('.tsr-upload-indicator'), null, { timeout: 60_000 });
    await untilLogged(() => requestsTo('GET', /^\/api\/v1\/kb\/libraries\/items$/).length > listsBefore, 'the list reloaded');
    assertEqual(requestsTo('PUT', /^\/api\/v1\/oss-put\/uploads\/u-42\//).length, 2, 'object-store puts');
    const attachments = requestsTo('POST', /^\/api\/v1\/kb\/items\/attachment$/).map((entry) => JSON.parse(entry.body).file_name);
    assertEqual(attachments, ['first.pdf', 'second.pdf'], 'attachment records');
    // Each finished file said it was added (two notices shown at once may arrive in one node).
    const said = (text) => page.evaluate((wanted) => window.__texts.some((seen) => seen.includes(wanted)), text);
    for (const name of ['first.pdf', 'second.pdf']) await until(() => said(`Added ${name}`), `no "Added ${name}"`);

    // A text file that only its name calls a PDF is refused by name, and nothing of it is sent.
    const notes = path.join(files, 'notes.pdf');
    fs.writeFileSync(notes, 'These are my notes, not a PDF.\n');
    const sentBefore = log.length;
    // The Add menu's picker is still in the page from the first choice.
    await page.locator('[data-testid="upload-input-header-add-file"]').setInputFiles([notes]);
    await page.getByText('notes.pdf is not a PDF').waitFor({ timeout: 30_000 });
    assertEqual(await page.locator('.tsr-upload-indicator').count(), 0, 'an uploads shelf for the refused file');
    const sent = log.slice(sentBefore).filter((entry) => /^\/api\/v1\/(kb\/items|oss-put)/.test(entry.path));
    assertEqual(sent.map((entry) => `${entry.method} ${entry.path}`), [], 'requests for the refused file');
    await shot(page, 'library-upload-not-pdf-1280-en');
    await page.close();
    fs.rmSync(files, { recursive: true, force: true });
  });

  // The signed-in library at a window size, its rows listed.
  const token = await signedInToken(repo);
  async function openLibrary(width, height, lang = 'en') {
    const page = await context.newPage();
    await storeSignIn(page, { token, lang });
    await page.setViewportSize({ width, height });
    await page.goto(`${origin}/app/library`, { waitUntil: 'load' });
    await page.getByText(LAST_TITLE).waitFor({ state: 'attached', timeout: 40_000 });
    return page;
  }
  // Whether the element is wholly inside the window.
  const inWindow = (locator) =>
    locator.evaluate((element) => {
      const box = element.getBoundingClientRect();
      return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
    });
  const scrollTop = (page) => page.evaluate(() => document.querySelector('.main-layout-outlet').scrollTop);

  // Wide: the table and its pager; narrow: the list of entries. Each is longer than the window.
  for (const [width, height, lang, last] of [
    [1280, 800, 'en', '.ant-table-row:last-child'],
    [700, 700, 'zh', '.tsr-narrow-library__item:last-child'],
  ]) {
    await test(`at ${width}x${height} the library scrolls to its last row by keys and wheel`, async () => {
      const page = await openLibrary(width, height, lang);
      const lastRow = page.locator(last);
      assertEqual(await inWindow(lastRow), false, 'last row in the window before scrolling');
      // Nothing focused: End and Home scroll the page as they would any page.
      await page.keyboard.press('End');
      // The scroll may still be on its way when the last row comes into the window: the pager,
      // below it, follows by the scroll's end.
      await until(() => inWindow(lastRow), 'End did not bring the last row into the window');
      if (width > 768) await until(() => inWindow(page.locator('.ant-pagination')), 'End did not bring the pager into the window');
      await shot(page, `library-end-${width}-${lang}`);
      await page.keyboard.press('Home');
      await until(async () => (await scrollTop(page)) === 0, 'Home did not return to the top');
      // The wheel over the rows.
      const box = await page.locator('.main-layout-outlet').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      for (let turn = 0; turn < 20 && !(await inWindow(lastRow)); turn += 1) await page.mouse.wheel(0, 400);
      assert(await inWindow(lastRow), 'the wheel did not bring the last row into the window');
      await page.close();
    });
  }

  await test('after a sidebar choice Page Down scrolls the library', async () => {
    const page = await openLibrary(1280, 800);
    await page.getByRole('menuitem', { name: 'My Library' }).click();
    await page.keyboard.press('PageDown');
    await until(async () => (await scrollTop(page)) > 0, 'Page Down moved nothing');
    await page.close();
  });

  await test('a failed upload says the file was not added, with Retry, on a shelf clear of the rows\' actions', async () => {
    const files = tempFolder('tsr-e2e-upload-');
    const pdfs = ['first.pdf', 'second.pdf'].map((name) => {
      const file = path.join(files, name);
      fs.copyFileSync(PDF_FILE, file);
      return file;
    });
    // The object store cannot be reached while `refusing` is set.
    let refusing = true;
    await context.route(`${origin}/api/v1/oss-put/**`, (route) =>
      refusing && route.request().method() === 'PUT' ? route.abort('connectionrefused') : route.fallback(),
    );
    const page = await openLibrary(1280, 800);
    await page.getByRole('button', { name: /Add/ }).click();
    await page.locator('[data-testid="upload-input-header-add-file"]').setInputFiles([pdfs[0]]);
    const shelf = page.getByRole('status', { name: 'Uploads' });
    await shelf.getByText('first.pdf was not added to your library.').waitFor({ timeout: 60_000 });
    const text = await page.evaluate(() => document.body.innerText);
    assert(!/127\.0\.0\.1|XHR/.test(text), 'the window shows the request\'s own error');
    // The frame ends above the shelf: the last row and its actions, and the pager, are not under it.
    await page.keyboard.press('End');
    const lastActions = page.locator('.ant-table-row:last-child').getByRole('button', { name: 'Delete' });
    await until(() => inWindow(lastActions), 'End did not bring the last row into the window');
    const shelfTop = (await shelf.boundingBox()).y;
    for (const [what, locator] of [['last row\'s actions', lastActions], ['pager', page.locator('.ant-pagination')]]) {
      const box = await locator.boundingBox();
      assert(box.y + box.height <= shelfTop, `the shelf lies over the ${what}: ${box.y + box.height} > ${shelfTop}`);
    }
    await shot(page, 'library-upload-failed-1280-en');
    // Retry sends it once more; added, it leaves the shelf and the shelf goes.
    refusing = false;
    await shelf.getByRole('button', { name: 'Retry first.pdf' }).click();
    await page.waitForFunction(() => !document.querySelector('.tsr-upload-indicator'), null, { timeout: 60_000 });
    await untilLogged(() => requestsTo('POST', /^\/api\/v1\/kb\/items\/attachment$/).some((entry) => JSON.parse(entry.body).file_name === 'first.pdf'), 'first.pdf recorded');
    // A second failure stays until the panel is closed; the frame takes the whole window again.
    refusing = true;
    await page.getByRole('button', { name: /Add/ }).click();
    await page.locator('[data-testid="upload-input-header-add-file"]').setInputFiles([pdfs[1]]);
    await shelf.getByText('second.pdf was not added to your library.').waitFor({ timeout: 60_000 });
    await shelf.getByRole('button', { name: 'Close the uploads panel' }).click();
    await page.waitForFunction(() => !document.querySelector('.tsr-upload-indicator'), null, { timeout: 30_000 });
    await page.waitForFunction(() => document.querySelector('.main-layout').getBoundingClientRect().height === window.innerHeight, null, { timeout: 30_000 });
    await page.close();
    await context.unroute(`${origin}/api/v1/oss-put/**`);
    fs.rmSync(files, { recursive: true, force: true });
  });
} catch (error) {
  crashed(error, 'browser start');
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
