// The paper-reproduction pages of the built workspace in headless Chromium against the stand-in:
// from a project's Experiments tab through the create form and the plan dialog to a started run,
// a recorded run's streamed chat and console, and the artifacts download of a finished run.
// Options: --port <n> (default 18650), --shots <folder> for screenshots.
import path from 'node:path';
import { assert, launchPersistent, screenshots, shutDown, signedInToken, startStandIn, storeSignIn, suite, suiteArgs, tempFolder } from '../lib/browser.mjs';

const { option, repo, dist } = suiteArgs(import.meta.url);
const shot = screenshots(option('--shots'));
const SIGNED_IN_TOKEN = await signedInToken(repo);

const { test, finish } = suite('tavrix');

// The reproduction answers share paths with other recorded workflows: these answer first.
const prefer = [
  'tavrix-create',
  'tavrix-history',
  'tavrix-start',
  'tavrix-activities',
  'tavrix-terminal',
  'tavrix-activities-done',
  'tavrix-terminal-done',
  'tavrix-download-token',
  'tavrix-artifacts',
  'tavrix-directory',
];
const { server, url: origin, log } = await startStandIn(repo, { port: Number(option('--port') ?? 18650), staticRoot: dist, prefer });
const userDataDir = tempFolder('tsr-e2e-tavrix-');
let context;
try {
  context = await launchPersistent(repo, userDataDir, { viewport: { width: 1440, height: 900 }, acceptDownloads: true });

  async function openPage(address) {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    await storeSignIn(page, { token: SIGNED_IN_TOKEN });
    await page.goto(`${origin}${address}`, { waitUntil: 'load' });
    return { page, problems };
  }
  const bodies = (suffix, method = 'POST') =>
    log.filter((entry) => entry.method === method && entry.path.endsWith(suffix)).map((entry) => (entry.body ? JSON.parse(entry.body) : null));

  await test('from the Experiments tab through the form and the plan dialog to a started run', async () => {
    const { page, problems } = await openPage('/app/project/p1?t=Graph%20learning');
    await page.getByRole('tab', { name: 'Experiments' }).click();
    await page.getByRole('button', { name: 'Create Experiment' }).click();
    await page.waitForURL(`${origin}/app/tavrix?collection_id=p1`);
    await page.getByText('History Projects').waitFor({ timeout: 30_000 });
    await page.getByText('ResNet on CIFAR').waitFor({ timeout: 30_000 });
    await page.getByLabel('Project Title').fill('Transformer & BLEU');
    await page.getByTestId('tavrix-file-input').setInputFiles({ name: 'paper.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4') });
    await page.getByText('Upload complete').waitFor({ timeout: 30_000 });
    await page.getByLabel('Additional Instructions').fill('Reproduce Table 2 + BLEU');
    await shot(page, 'create');
    await page.getByRole('button', { name: 'Generate Experiment Plan' }).click();
    await page.waitForURL(`${origin}/app/tavrix/wf-tx-plan`, { timeout: 30_000 });
    const created = bodies('/paperbypass/workflows')[0];
    assert(created.title === 'Transformer & BLEU' && created.documentUrls.length === 1, `created: ${JSON.stringify(created)}`);
    assert(created.userPrompt === 'Reproduce Table 2 + BLEU\n      **所有回复内容请使用英文**', `prompt: ${created.userPrompt}`);
    assert(bodies('/kb/project/experiment/create')[0]?.project_id === 'p1', 'linked to the project');

    const dialog = page.getByRole('dialog');
    await dialog.getByText('Experiment Plan Confirmation').waitFor({ timeout: 30_000 });
    await dialog.getByRole('heading', { name: 'Experiment plan' }).waitFor();
    await shot(page, 'plan');
    await dialog.getByRole('button', { name: 'Confirm Plan' }).click();
    await page.getByRole('tab', { name: 'Settings', selected: true }).waitFor({ timeout: 40_000 });
    await page.getByText('Recommended').waitFor();
    await shot(page, 'settings');
    await page.getByRole('button', { name: 'Confirm and Start Experiment' }).click();
    await page.getByRole('tab', { name: 'ChatBox', selected: true }).waitFor({ timeout: 40_000 });
    const start = bodies('/paperbypass/workflows/wf-tx-plan/reproduction-run')[0];
    assert(JSON.stringify(start) === JSON.stringify({ selectedGpu: 'RTX 4090', selectedImageUuid: 'img-pt', selectedGpuCount: 1 }), `start: ${JSON.stringify(start)}`);
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('a recorded run streams its chat and console and never shows the root password', async () => {
    const { page, problems } = await openPage('/app/tavrix/wf-tx-run');
    await page.getByRole('tab', { name: 'ChatBox', selected: true }).waitFor({ timeout: 30_000 });
    await page.getByText('Cloning the reference code').waitFor({ timeout: 30_000 });
    await page.getByText('Installing the dependencies').waitFor();
    await page.getByText('Console (3 logs)').waitFor({ timeout: 30_000 });
    await page.getByText('epoch 2 loss 3.87').waitFor();
    await page.getByRole('button', { name: 'GPU' }).click();
    await page.getByText('CUDA 12.1').waitFor();
    assert(!(await page.content()).includes('s3cret-root-pw'), 'the root password reached the page');
    await shot(page, 'running');
    await page.getByRole('button', { name: /A\. newstest2014/ }).click();
    await page.waitForFunction(() => [...document.querySelectorAll('.tsr-question-options button')].every((b) => b.disabled), null, { timeout: 40_000 });
    const answered = bodies('/paperbypass/tasks/run-tx-1/respond')[0];
    assert(answered?.answers?.['Which dataset split?'] === 'newstest2014', `answer: ${JSON.stringify(answered)}`);
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });

  await test('a finished run downloads artifacts.tar.gz', async () => {
    const { page, problems } = await openPage('/app/tavrix/wf-tx-done');
    await page.getByRole('tab', { name: 'ChatBox' }).click({ timeout: 30_000 });
    await page.getByText('Experiment Report Generated').waitFor({ timeout: 30_000 });
    await shot(page, 'done');
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 30_000 }),
      page.locator('.tsr-report-card').getByRole('button', { name: 'Download Artifacts' }).click(),
    ]);
    assert(download.suggestedFilename() === 'artifacts.tar.gz', `saved as ${download.suggestedFilename()}`);
    const fetched = log.filter((entry) => entry.path === '/api/v1/paperbypass/tasks/run-tx-done/stream');
    assert(fetched.length === 1 && fetched[0].query.includes('token=dl-token-1'), `stream asked: ${JSON.stringify(fetched.map((f) => f.query))}`);
    assert(problems.length === 0, problems.join('\n'));
    await page.close();
  });
} finally {
  await shutDown(context, server, userDataDir);
}

finish();
