// Literature review journeys in headless Chromium against the built workspace and the stand-in
// service: a review written from a recorded stream (with a long paragraph) shows its real mind map
// and references, and downloads as PDF (A4, several pages), Word (holds the title) and Markdown.
//
//   node reviews.e2e.mjs [repo] [--port N] [--dist DIR] [--shots DIR]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { assert, launchPersistent, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder, webRequire } from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const shot = screenshots(option('--shots'));
const { PDFDocument } = webRequire(repo)('pdf-lib');
const SIGNED_IN_TOKEN = await signedInToken(repo);

const REVIEW = 'd7e8f9a0-1b2c-4d3e-8f4a-5b6c7d8e9f01';
const TITLE = 'Graph neural networks for molecules';

const { test, finish } = suite('reviews');
const { server, url: origin } = await startStandIn(repo, { port: Number(option('--port') ?? 0), staticRoot: dist });
const userDataDir = tempFolder('tsr-e2e-reviews-');
const downloads = tempFolder('tsr-e2e-reviews-files-');
let context;
try {
  context = await launchPersistent(repo, userDataDir, { viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  // Several recorded answers share a path: the journey names the ones it wants (the review's own
  // stream may be swapped by a step).
  let reviewStream = 'survey-full-run';
  await context.route(`${origin}/api/**`, async (route) => {
    const request = route.request();
    const { pathname } = new URL(request.url());
    const pick = {
      [`/api/v1/search/runs/${REVIEW}`]: 'survey-runs-none',
      '/api/v1/search/survey/v2': reviewStream,
      '/api/v1/search/sessions/info': 'survey-session-info',
      '/api/v1/search/sessions/list': 'search-sessions-list',
    }[pathname];
    await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
  });

  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await storeSignIn(page, { token: SIGNED_IN_TOKEN });
  await page.goto(`${origin}/app/survey/9/${REVIEW}`, { waitUntil: 'load' });

  await test('a review from a recorded stream shows its mind map, sections and references', async () => {
    await page.getByRole('heading', { name: TITLE }).first().waitFor({ timeout: 30_000 });
    await page.locator('[id="mermaid-container"] svg g.node').first().waitFor({ timeout: 30_000 });
    const nodes = await page.locator('[id="mermaid-container"] svg g.node').count();
    assert(nodes >= 5, `diagram nodes: ${nodes}`);
    // A paper line of the diagram opens its reference.
    const references = await page.locator('.reference-item').count();
    assert(references === 3, `references: ${references}`);
    const hostile = await page.locator('.survey-content script, .survey-content b').count();
    assert(hostile === 0, 'markup from the service became elements');
    await shot(page, 'review', { fullPage: true });
  });

  await test('hovering a node of the mind map shows its full title as text; leaving it hides it', async () => {
    const node = page.locator('[id="mermaid-container"] svg g.node', { hasText: 'Benchmarks' }).first();
    await node.hover();
    const tipShown = (shown) =>
      page.waitForFunction(
        (wanted) => {
          const tip = document.querySelector('.mermaidTooltip');
          const opacity = tip ? Number(getComputedStyle(tip).opacity) : 0;
          return wanted ? opacity > 0.5 : opacity < 0.1;
        },
        shown,
        { timeout: 30_000 },
      );
    await tipShown(true);
    const tip = await page.locator('.mermaidTooltip').evaluate((element) => ({ text: element.textContent, elements: element.children.length }));
    // The title's markup is shown as the text it is, not made into elements.
    assert(tip.text === '3 Benchmarks <b>&</b> data', `tooltip text: ${JSON.stringify(tip.text)}`);
    assert(tip.elements === 0, `the tooltip holds ${tip.elements} elements`);
    await shot(page, 'mind-map-tooltip');
    await page.mouse.move(1, 1);
    await tipShown(false);
  });

  async function exportAs(type) {
    await page.locator('.survey-header-export').hover();
    const waiting = page.waitForEvent('download', { timeout: 60_000 });
    await page.getByRole('menuitem', { name: type, exact: true }).click();
    const download = await waiting;
    const file = path.join(downloads, download.suggestedFilename());
    await download.saveAs(file);
    return { file, name: download.suggestedFilename() };
  }

  await test('the PDF export is A4 and the long paragraph goes on over pages', async () => {
    const { file, name } = await exportAs('PDF');
    assert(name === `${TITLE}-survey.pdf`, `file name ${name}`);
    const pdf = await PDFDocument.load(fs.readFileSync(file));
    const pages = pdf.getPages();
    assert(pages.length >= 2, `pages: ${pages.length}`);
    for (const one of pages) {
      const { width, height } = one.getSize();
      assert(Math.abs(width - 595.28) < 0.01 && Math.abs(height - 841.89) < 0.01, `page size ${width}x${height}`);
    }
  });

  await test('the Word export holds the title', async () => {
    const { file, name } = await exportAs('WORD');
    assert(name === `${TITLE}-survey.docx`, `file name ${name}`);
    const listing = execFileSync('unzip', ['-l', file]).toString();
    assert(listing.includes('word/document.xml'), 'not a Word document');
    const text = execFileSync('unzip', ['-p', file]).toString();
    assert(text.includes(TITLE), 'the title is missing');
    // The header's controls and the outline stay on the page.
    for (const control of ['survey-header-actions', 'survey-header-export', 'survey-header-share', 'surveyMenuWrapper', 'English (EN)'])
      assert(!text.includes(control), `the Word file holds ${control}`);
  });

  await test('the Markdown export has the title, sections and the diagram as mermaid', async () => {
    const { file, name } = await exportAs('MARKDOWN');
    assert(name === `${TITLE}-survey.md`, `file name ${name}`);
    const text = fs.readFileSync(file, 'utf8');
    assert(text.startsWith(`# ${TITLE}`), 'no title heading');
    assert(text.includes('```mermaid\n%%{init:'), 'no mermaid block');
    assert(text.includes('Benchmarks such as MoleculeNet'), 'the long paragraph is missing');
    for (const label of ['English (EN)', 'PDF', 'WORD', 'MARKDOWN', 'Share'])
      assert(!text.includes(label), `the Markdown file holds "${label}"`);
    assert(!/\\\[\d+\\\]/.test(text), 'citation markers are escaped');
  });

  await test('an export says where its file went, closes its menu and leaves the title where it was', async () => {
    // The title's size and place on its line (the page may scroll while the menu opens).
    const title = page.locator('.survey-header-title');
    const box = async () => {
      const { x, width, height } = await title.boundingBox();
      return { x, width, height };
    };
    const before = await box();
    // The export notices on screen. An earlier export's closes on its own first, so that the notice
    // waited for below can only be this export's.
    const notices = page.locator('.ant-message-notice', { hasText: 'to your Downloads folder' });
    await page.waitForFunction(
      () => ![...document.querySelectorAll('.ant-message-notice')].some((n) => n.textContent.includes('to your Downloads folder')),
      null,
      { timeout: 30_000 },
    );
    await exportAs('PDF');
    await notices.filter({ hasText: `Saved ${TITLE}-survey.pdf to your Downloads folder` }).waitFor({ timeout: 30_000 });
    assert((await notices.count()) <= 1, `export notices after one export: ${await notices.allTextContents()}`);
    await page.getByRole('menuitem', { name: 'MARKDOWN', exact: true }).waitFor({ state: 'hidden', timeout: 10_000 });
    // The next export's notice takes the place of the one still shown (which may have closed by
    // now on a slow machine: never two at once).
    await exportAs('MARKDOWN');
    await notices.filter({ hasText: `Saved ${TITLE}-survey.md to your Downloads folder` }).waitFor({ timeout: 30_000 });
    assert((await notices.count()) <= 1, `export notices after a second export: ${await notices.allTextContents()}`);
    await page.getByRole('menuitem', { name: 'MARKDOWN', exact: true }).waitFor({ state: 'hidden', timeout: 10_000 });
    const after = await box();
    assert(JSON.stringify(before) === JSON.stringify(after), `title box ${JSON.stringify(before)} -> ${JSON.stringify(after)}`);
  });

  await test('no page errors', async () => {
    assert(problems.length === 0, problems.join('\n'));
  });
  await page.close();

  await test('titles whose formulas the math library cannot read are drawn as text, and the rest of the mind map stays', async () => {
    reviewStream = 'survey-full-run-math-titles';
    const mapPage = await context.newPage();
    const errors = [];
    mapPage.on('pageerror', (error) => errors.push(`page error: ${error.message}`));
    mapPage.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    try {
      await storeSignIn(mapPage, { token: SIGNED_IN_TOKEN });
      await mapPage.addInitScript(() => {
        window.__xss = () => {
          window.__xssRan = true;
        };
      });
      await mapPage.goto(`${origin}/app/survey/9/${REVIEW}`, { waitUntil: 'load' });
      const map = mapPage.locator('[id="mermaid-container"]');
      await map
        .locator('svg g.node')
        .first()
        .waitFor({ timeout: 30_000 })
        .catch((error) => {
          throw new Error(`${error.message}\n     console: ${errors.join('\n     ')}`);
        });
      const nodes = await map.locator('svg g.node').count();
      assert(nodes >= 5, `diagram nodes: ${nodes}`);
      // The labels' text as read (an invisible word joiner keeps a plain "$$" from opening a formula).
      const text = (await map.locator('svg g.node').allTextContents()).join(' | ').replace(/\u2060/g, '');
      for (const shown of ['$$\\frac', "$$\\href", 'top.__xss', '$$\\htmlData', '2.1 Spectral methods'])
        assert(text.includes(shown), `the diagram does not show "${shown}": ${text.slice(0, 400)}`);
      // The readable formula beside them is still drawn as math.
      const formulas = await map.locator('math').count();
      assert(formulas >= 1, 'the readable formula is not drawn as math');
      const links = await map.locator('a[href], [href^="javascript"], [xlink\\:href^="javascript"]').count();
      assert(links === 0, `the diagram holds ${links} links`);
      // A click on the node whose title carries the link command runs nothing (the pointer goes
      // there, so its tooltip shows too).
      await map.locator('svg g.node').last().click();
      assert(!(await mapPage.evaluate(() => window.__xssRan)), 'a title ran script');
      await shot(mapPage, 'review-math-titles', { fullPage: true });
      assert(errors.length === 0, errors.join('\n'));
    } finally {
      reviewStream = 'survey-full-run';
      await mapPage.close();
    }
  });
} finally {
  await shutDown(context, server, userDataDir, downloads);
}

finish();
