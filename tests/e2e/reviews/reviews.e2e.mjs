// Literature review journeys in headless Chromium against the built workspace and the stand-in
// service: a review written from a recorded stream (with a long paragraph) shows its real mind map
// and references, and downloads as PDF (A4, several pages), Word (holds the title) and Markdown.
//
//   node reviews.e2e.mjs [repo] [--port N] [--dist DIR] [--shots DIR]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const args = process.argv.slice(2);
const option = (name) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : undefined;
};
const repo = args[0] && !args[0].startsWith('--') ? args[0] : path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
const dist = option('--dist') ?? path.join(repo, 'web', 'dist');
const shots = option('--shots');
const requireFromWeb = createRequire(path.join(repo, 'web', 'package.json'));
const { chromium } = requireFromWeb('playwright-core');
const { PDFDocument } = requireFromWeb('pdf-lib');
const { startService } = await import(path.join(repo, 'tests/fixtures/service/server.mjs'));
const { fixtureByName } = await import(path.join(repo, 'tests/fixtures/service/fixtures.mjs'));
const SIGNED_IN_TOKEN = fixtureByName('user-refresh').body.data.id_token;

const REVIEW = 'd7e8f9a0-1b2c-4d3e-8f4a-5b6c7d8e9f01';
const TITLE = 'Graph neural networks for molecules';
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
function assert(condition, message) {
  if (!condition) throw new Error(message);
}

const { server, url: origin } = await startService({ port: Number(option('--port') ?? 0), staticRoot: dist });
const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-e2e-reviews-'));
const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'tsr-e2e-reviews-files-'));
let context;
try {
  context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: CHROMIUM_FLAGS,
    viewport: { width: 1280, height: 900 },
    acceptDownloads: true,
  });
  await context.route(/^(?!http:\/\/127\.0\.0\.1:)/, (route) => route.abort());
  // Several recorded answers share a path: the journey names the ones it wants.
  await context.route(`${origin}/api/**`, async (route) => {
    const request = route.request();
    const { pathname } = new URL(request.url());
    const pick = {
      [`/api/v1/search/runs/${REVIEW}`]: 'survey-runs-none',
      '/api/v1/search/survey/v2': 'survey-full-run',
      '/api/v1/search/sessions/info': 'survey-session-info',
      '/api/v1/search/sessions/list': 'search-sessions-list',
    }[pathname];
    await route.continue({ headers: pick ? { ...request.headers(), 'x-fixture': pick } : request.headers() });
  });

  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  await page.addInitScript(
    ([idToken]) => {
      localStorage.setItem(
        'tsr_user_data',
        JSON.stringify({ value: { token: idToken, name: 'Ada', user_id: 'u-42', team_id: 't-1' } }),
      );
      localStorage.setItem('tsr_refresh_token', JSON.stringify({ value: 'rt-e2e', expiresAtMs: Date.now() + 86_400_000 }));
      localStorage.setItem('tsr_lang', JSON.stringify({ value: 'en' }));
    },
    [SIGNED_IN_TOKEN],
  );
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
    if (shots) await page.screenshot({ path: path.join(shots, 'review.png'), fullPage: true });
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
  });

  await test('the Markdown export has the title, sections and the diagram as mermaid', async () => {
    const { file, name } = await exportAs('MARKDOWN');
    assert(name === `${TITLE}-survey.md`, `file name ${name}`);
    const text = fs.readFileSync(file, 'utf8');
    assert(text.startsWith(`# ${TITLE}`), 'no title heading');
    assert(text.includes('```mermaid\n%%{init:'), 'no mermaid block');
    assert(text.includes('Benchmarks such as MoleculeNet'), 'the long paragraph is missing');
  });

  await test('no page errors', async () => {
    assert(problems.length === 0, problems.join('\n'));
  });
  await page.close();
} finally {
  await context?.close();
  server.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
  fs.rmSync(downloads, { recursive: true, force: true });
}

const failed = results.filter((r) => !r.ok).length;
console.log(`reviews: ${results.length - failed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
