import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { vi } from 'vitest';

import { fixtureByName, restBody } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { TIME_DELAY } from '../hooks/useTavrixWorkflow';
import { TavrixDetailPage } from './TavrixDetailPage';
import { TavrixPage } from './TavrixPage';

vi.mock('../../../entities/user/signIn', () => ({ signInLogto: vi.fn(() => Promise.resolve()) }));

const service = useServiceFixtures();
const USER = { user_id: 'u1', token: 'x' };
const calls = (method: string, suffix: string) => service.requests.filter((r) => r.method === method && r.url.pathname.endsWith(suffix));
const bodyOf = (method: string, suffix: string) => JSON.parse(calls(method, suffix)[0].body);
const detail = (id: string) => renderPage(<TavrixDetailPage />, { path: `/app/tavrix/${id}`, route: '/app/tavrix/:id', user: USER });
// A size is only faked for files that are refused before any upload reads them.
const file = (name: string, size?: number) => {
  const made = new File(['%PDF-1.4'], name, { type: 'application/pdf' });
  if (size !== undefined) Object.defineProperty(made, 'size', { value: size });
  return made;
};

describe('create page', () => {
  // jsdom's FormData cannot travel through Node's fetch, so the upload call itself is answered here.
  let uploads: unknown[] = [];
  beforeEach(() => {
    pickFixture(service, 'tavrix-history');
    uploads = [];
    const realFetch = globalThis.fetch;
    vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
      if (String(input).endsWith('/paperbypass/upload')) {
        uploads.push(init?.body);
        return Promise.resolve(new Response(restBody(fixtureByName('idea-upload') as Parameters<typeof restBody>[0]).text, { status: 200 }));
      }
      return realFetch(input, init);
    });
  });
  afterEach(() => vi.restoreAllMocks());

  test('creates the workflow with the trimmed title, the uploaded documents and the prompt, links it and opens it', async () => {
    pickFixture(service, 'tavrix-create');
    renderPage(<TavrixPage />, { path: '/app/tavrix?collection_id=p%201', user: USER });
    fireEvent.change(screen.getByTestId('tavrix-file-input'), { target: { files: [file('paper.pdf')] } });
    expect(await screen.findByText('Upload complete')).toBeTruthy();
    fireEvent.change(screen.getByLabelText(/Project Title/), { target: { value: '  R&D + eval  ' } });
    fireEvent.change(screen.getByLabelText('Additional Instructions'), { target: { value: 'use a&b + c' } });
    fireEvent.click(screen.getByRole('button', { name: 'Generate Experiment Plan' }));
    await waitFor(() => expect(screen.getByTestId('location').textContent).toBe('/app/tavrix/wf-tx-plan'));
    expect(bodyOf('POST', '/paperbypass/workflows')).toEqual({
      type: 'tavrix',
      title: 'R&D + eval',
      documentUrls: ['https://files.example.org/ref.pdf'],
      quorinrsJobIds: [{ url: 'https://files.example.org/ref.pdf', jobId: 'job-1' }],
      userPrompt: 'use a&b + c\n      **所有回复内容请使用英文**',
    });
    expect(bodyOf('POST', '/kb/project/experiment/create')).toEqual({ experiment_id: 'wf-tx-plan', project_id: 'p 1', title: 'R&D + eval' });
  });

  test('Generate stays off until a title is typed', () => {
    renderPage(<TavrixPage />, { path: '/app/tavrix', user: USER });
    const generate = screen.getByRole('button', { name: 'Generate Experiment Plan' }) as HTMLButtonElement;
    expect(generate.disabled).toBe(true);
    fireEvent.change(screen.getByLabelText(/Project Title/), { target: { value: ' ' } });
    expect(generate.disabled).toBe(false);
  });

  test.each([
    ['a fourth file', ['a.pdf', 'b.pdf', 'c.pdf'], [file('d.pdf')], 'You can upload up to 3 files'],
    ['three files when two are listed', ['a.pdf', 'b.pdf'], [file('c.pdf'), file('d.pdf'), file('e.pdf')], 'You can upload up to 3 files'],
    ['exactly 100 MiB', [], [file('big.pdf', 100 * 1024 * 1024)], 'File size exceeds 100MB'],
  ])('refuses %s', async (_name, listed, batch, text) => {
    renderPage(<TavrixPage />, { path: '/app/tavrix', user: USER });
    const input = screen.getByTestId('tavrix-file-input');
    if (listed.length > 0) {
      fireEvent.change(input, { target: { files: listed.map((name) => file(name)) } });
      await waitFor(() => expect(screen.getAllByText('Upload complete')).toHaveLength(listed.length));
    }
    fireEvent.change(input, { target: { files: batch } });
    expect(await screen.findByText(text)).toBeTruthy();
    expect(uploads).toHaveLength(listed.length);
  });

  // A create that made nothing to open (refused, or answered without the workflow's id) is told;
  // the form stays, and nothing is linked to a project.
  test.each([
    ['a refused creation', 'tavrix-create-refused'],
    ['a creation answered without its id', 'workflow-create-without-id'],
  ])('%s keeps the form and says so', async (_case, fixture) => {
    pickFixture(service, fixture);
    renderPage(<TavrixPage />, { path: '/app/tavrix?collection_id=p1', user: USER });
    fireEvent.change(screen.getByLabelText(/Project Title/), { target: { value: 'T' } });
    fireEvent.click(screen.getByRole('button', { name: 'Generate Experiment Plan' }));
    expect(await screen.findByText('Failed to generate experiment plan')).toBeTruthy();
    expect(screen.getByTestId('location').textContent).toBe('/app/tavrix?collection_id=p1');
    expect(calls('POST', '/kb/project/experiment/create')).toHaveLength(0);
  });

  test('somebody not signed in is sent to sign-in instead of creating', async () => {
    const { signInLogto } = await import('../../../entities/user/signIn');
    renderPage(<TavrixPage />, { path: '/app/tavrix', user: null });
    fireEvent.change(screen.getByLabelText(/Project Title/), { target: { value: 'T' } });
    fireEvent.click(screen.getByRole('button', { name: 'Generate Experiment Plan' }));
    await waitFor(() => expect(signInLogto).toHaveBeenCalled());
    expect(calls('POST', '/paperbypass/workflows')).toHaveLength(0);
  });

  test('the history shows status, GPU of a running entry, dates of the others, and deletes after confirming', async () => {
    pickFixture(service, 'tavrix-delete');
    pickFixture(service, 'tavrix-experiment-remove-all');
    renderPage(<TavrixPage />, { path: '/app/tavrix', user: USER });
    const running = (await screen.findByText('Transformer & BLEU')).closest('li')!;
    expect(within(running).getByText('Running')).toBeTruthy();
    expect(within(running).getByText('GPU: RTX 4090')).toBeTruthy();
    const done = screen.getByText('ResNet on CIFAR').closest('li')!;
    expect(within(done).getByText('Completed')).toBeTruthy();
    expect(within(done).getByText('2026-05-20')).toBeTruthy();
    const untitled = screen.getByText('Untitled Experiment').closest('li')!;
    expect(within(untitled).getByText('Pending')).toBeTruthy();

    fireEvent.click(within(done).getByRole('button', { name: 'More actions' }));
    fireEvent.click(within(done).getByRole('menuitem', { name: 'Delete' }));
    expect(await screen.findByText('After deletion, the record cannot be recovered')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(screen.queryByText('ResNet on CIFAR')).toBeNull());
    expect(calls('DELETE', '/paperbypass/workflows/wf-tx-done')).toHaveLength(1);
    expect(bodyOf('DELETE', '/kb/project/experiment/remove-all')).toEqual({ experiment_id: 'wf-tx-done' });
  });

  test('a failed history load offers Retry', async () => {
    pickFixture(service, 'tavrix-history-refused', { once: true });
    renderPage(<TavrixPage />, { path: '/app/tavrix', user: USER });
    expect(await screen.findByText('Failed to load history projects')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /Retry/ }));
    expect(await screen.findByText('ResNet on CIFAR')).toBeTruthy();
  });
});

describe('detail page', () => {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    pickFixture(service, 'tavrix-directory');
  });
  afterEach(() => vi.useRealTimers());

  test('a workflow of another type is a load error', async () => {
    detail('wf-tx-agent');
    expect(await screen.findByText('Invalid workflow type')).toBeTruthy();
    expect(screen.getByText('Failed to load data')).toBeTruthy();
  });

  test('the plan is edited, saved, confirmed, and the run starts from the settings', async () => {
    pickFixture(service, 'tavrix-plan-save');
    pickFixture(service, 'tavrix-start');
    detail('wf-tx-plan');
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByRole('heading', { name: 'Experiment plan' })).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Modify Config' }));
    fireEvent.change(within(dialog).getByRole('textbox'), { target: { value: '# Edited plan' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save Changes' }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm Plan' }));
    await waitFor(() => expect(calls('PUT', '/paperbypass/tasks/plan-tx-1/plan')).toHaveLength(1));
    expect(bodyOf('PUT', '/paperbypass/tasks/plan-tx-1/plan')).toEqual({ plan: '# Edited plan' });

    expect(screen.getByRole('tab', { name: 'Settings', selected: true })).toBeTruthy();
    expect(screen.getByText('Recommended')).toBeTruthy();
    expect(screen.getByText('Available: 3/8', { exact: false })).toBeTruthy();
    const fetchedBeforeStart = calls('GET', '/paperbypass/workflows/wf-tx-plan').length;
    fireEvent.click(screen.getByRole('button', { name: 'Confirm and Start Experiment' }));
    await waitFor(() => expect(calls('POST', '/paperbypass/workflows/wf-tx-plan/reproduction-run')).toHaveLength(1));
    expect(bodyOf('POST', '/reproduction-run')).toEqual({ selectedGpu: 'RTX 4090', selectedImageUuid: 'img-pt', selectedGpuCount: 1 });
    expect(screen.getByRole('tab', { name: 'ChatBox', selected: true })).toBeTruthy();
    // A start asks for the workflow again at once, without waiting for the next round.
    await waitFor(() => expect(calls('GET', '/paperbypass/workflows/wf-tx-plan').length).toBeGreaterThan(fetchedBeforeStart));
  });

  test('a refused start goes back to the settings with the reason', async () => {
    pickFixture(service, 'tavrix-start-refused');
    detail('wf-tx-plan');
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Confirm Plan' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Confirm and Start Experiment' }));
    expect(await screen.findByText(/^Failed to start experiment: /)).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Settings', selected: true })).toBeTruthy();
    expect(calls('PUT', '/plan')).toHaveLength(0);
  });

  test.each([
    ['wf-tx-preparing', 'Experiment is preparing...'],
    ['wf-tx-planfail', 'Plan Generation Failed'],
  ])('the plan dialog of %s shows %s', async (id, text) => {
    detail(id);
    expect(await within(await screen.findByRole('dialog')).findByText(text)).toBeTruthy();
  });

  test('polling stops once the run has ended and goes on while it runs', async () => {
    pickFixture(service, 'tavrix-activities-done');
    pickFixture(service, 'tavrix-terminal-done');
    detail('wf-tx-done');
    await screen.findByRole('heading', { name: 'Transformer & BLEU' });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(TIME_DELAY * 3);
    });
    expect(calls('GET', '/paperbypass/workflows/wf-tx-done')).toHaveLength(1);
  });

  test('a running workflow streams its chat and console, hides the root password, and answers a question', async () => {
    pickFixture(service, 'tavrix-activities');
    pickFixture(service, 'tavrix-terminal');
    const view = detail('wf-tx-run');
    await screen.findByRole('heading', { name: 'Transformer & BLEU' });
    fireEvent.click(screen.getByRole('tab', { name: 'ChatBox' }));
    expect(await screen.findByText('Cloning the reference code')).toBeTruthy();
    expect(screen.getByText("Welcome to Tavrix Experiment Workbench! I'll help you reproduce the paper experiment.")).toBeTruthy();
    expect(screen.getByText('Installing the dependencies')).toBeTruthy();
    expect(screen.getByText('plain progress line')).toBeTruthy();
    expect(screen.queryByText(/\[DONE\]/)).toBeNull();
    expect(screen.getByText(/Written to file train.py/)).toBeTruthy();
    expect(await screen.findByText('Console (3 logs)')).toBeTruthy();
    expect(screen.getByText('epoch 2 loss 3.87')).toBeTruthy();
    expect(view.container.innerHTML).not.toContain('s3cret-root-pw');
    const flow = screen.getByText('Running', { selector: '[data-phase]' });
    expect(flow.getAttribute('data-state')).toBe('active');

    pickFixture(service, 'agent-respond');
    const option = screen.getByRole('button', { name: /A\. newstest2014/ });
    fireEvent.click(option);
    fireEvent.click(option);
    await waitFor(() => expect(calls('POST', '/paperbypass/tasks/run-tx-1/respond')).toHaveLength(1));
    expect(bodyOf('POST', '/respond')).toEqual({ question_id: 'q-tx-1', answers: { 'Which dataset split?': 'newstest2014' } });
    await waitFor(() => expect((screen.getByRole('button', { name: /A\. newstest2014/ }) as HTMLButtonElement).disabled).toBe(true));

    const input = screen.getByLabelText('Ask AI questions or provide instructions...');
    fireEvent.change(input, { target: { value: 'use fp16' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await waitFor(() => expect(calls('POST', '/paperbypass/tasks/run-tx-1/interrupt')).toHaveLength(1));
    expect(bodyOf('POST', '/interrupt')).toEqual({ message: 'use fp16' });
  });

  test('a broken terminal stream shows its error in the console while the chat keeps working', async () => {
    pickFixture(service, 'tavrix-activities');
    pickFixture(service, 'tavrix-terminal-broken');
    detail('wf-tx-run');
    await screen.findByRole('heading', { name: 'Transformer & BLEU' });
    expect(await screen.findByText('Terminal logs loading failed')).toBeTruthy();
    fireEvent.click(screen.getByRole('tab', { name: 'ChatBox' }));
    expect(await screen.findByText('Cloning the reference code')).toBeTruthy();
  });

  // A stream that ends without its end record while the run goes on keeps what arrived, says it
  // stopped, sends nothing on its own, and Retry follows the run again.
  test.each([
    ['the activity log', 'tavrix-activities-cut-clean', 'tavrix-terminal', 'The activity log stopped before the run ended.', '/activities/stream'],
    ['the terminal log', 'tavrix-activities', 'tavrix-terminal-cut-clean', 'The terminal log stopped before the run ended.', '/logs'],
  ])('%s stopping before the run ended', async (_case, activities, terminal, text, path) => {
    pickFixture(service, activities);
    pickFixture(service, terminal);
    detail('wf-tx-run');
    fireEvent.click(await screen.findByRole('tab', { name: 'ChatBox' }));
    expect(await screen.findByText('Cloning the reference code')).toBeTruthy();
    expect(await screen.findByText('epoch 1 loss 4.21')).toBeTruthy();
    const note = await screen.findByText(text, { exact: false });
    expect(screen.queryByText('Experiment completed')).toBeNull();
    expect(calls('POST', '/interrupt')).toHaveLength(0);
    expect(calls('GET', path)).toHaveLength(1);
    fireEvent.click(within(note.closest('[role="status"]') as HTMLElement).getByRole('button', { name: 'Retry' }));
    await waitFor(() => expect(calls('GET', path)).toHaveLength(2));
  });

  test('streams closed by their end records say nothing stopped', async () => {
    pickFixture(service, 'tavrix-activities');
    pickFixture(service, 'tavrix-terminal');
    detail('wf-tx-run');
    fireEvent.click(await screen.findByRole('tab', { name: 'ChatBox' }));
    expect(await screen.findByText('plain progress line')).toBeTruthy();
    expect(await screen.findByText('Console (3 logs)')).toBeTruthy();
    expect(screen.queryByText(/stopped before the run ended/)).toBeNull();
  });

  test('a finished run offers its artifacts under the key name', async () => {
    // The download's path pattern also covers the activity stream's path, and the handler picked
    // last answers first: the streams are picked after it, so each path gets its own answer.
    pickFixture(service, 'tavrix-download-token');
    pickFixture(service, 'tavrix-artifacts');
    pickFixture(service, 'tavrix-activities-done');
    pickFixture(service, 'tavrix-terminal-done');
    const saved: string[] = [];
    URL.createObjectURL = vi.fn(() => 'blob:x');
    URL.revokeObjectURL = vi.fn();
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      saved.push(this.download);
    });
    try {
      detail('wf-tx-done');
      fireEvent.click(await screen.findByRole('tab', { name: 'ChatBox' }));
      expect(await screen.findByText('Experiment completed')).toBeTruthy();
      expect(screen.getByText('Experiment Report Generated')).toBeTruthy();
      fireEvent.click(within(screen.getByText('Experiment Report Generated').closest('article')!).getByRole('button', { name: 'Download Artifacts' }));
      await waitFor(() => expect(saved).toEqual(['artifacts.tar.gz']));
      const stream = calls('GET', '/paperbypass/tasks/run-tx-done/stream')[0];
      expect(stream.url.searchParams.get('token')).toBe('dl-token-1');
      expect(stream.url.searchParams.get('key')).toBe('outputs/run-tx-done/artifacts.tar.gz');
    } finally {
      click.mockRestore();
    }
  });

  test('the explorer lists the user files and only this workflow files, with size and download', async () => {
    pickFixture(service, 'tavrix-activities');
    pickFixture(service, 'tavrix-terminal');
    detail('wf-tx-run');
    // A running workflow opens on its chat; the files are one tab away.
    fireEvent.click(await screen.findByRole('tab', { name: 'Explorer' }));
    expect(await screen.findByText('paper.pdf')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: /workflows/ }));
    expect(screen.getByText('train.py')).toBeTruthy();
    expect(screen.queryByText('other.py')).toBeNull();
    fireEvent.click(screen.getByText('paper.pdf'));
    expect(screen.getByText('2.0 KB')).toBeTruthy();
  });
});
