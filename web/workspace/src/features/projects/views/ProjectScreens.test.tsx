import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { message } from 'antd';
import { vi } from 'vitest';

import i18n from '../../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { failOn, holdAnswers, loadFailureCases, storeRenewableSession } from '../../../test/failureForms';
import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { showCreateProjectModal } from '../projectModals';
import { POLL_INTERVAL } from '../hooks/useExperimentStatuses';
import { Experiments } from './Experiments';
import { ProjectDetail } from './ProjectDetail';
import { ProjectsList } from './ProjectsList';
import { Surveys } from './Surveys';

const service = useServiceFixtures();
const USER = { user_id: 'u1', token: 'x' };
const calls = (method: string, suffix: string) =>
  service.requests.filter((r) => r.method === method && r.url.pathname.endsWith(suffix));

test('signed out, the list shows the sign-in prompt and asks nothing', () => {
  renderPage(<ProjectsList />);
  expect(screen.getByText('Sign in to create your own projects')).toBeTruthy();
  expect(service.requests).toHaveLength(0);
});

test('a project named with "&" and "+" reaches the detail heading unchanged', async () => {
  renderPage(<ProjectsList />, { user: USER, path: '/app/projects' });
  fireEvent.click(await screen.findByText('R&D + Safety'));
  expect(screen.getByTestId('location').textContent).toBe('/app/project/p1?t=R%26D%20%2B%20Safety&d=Alignment%20%26%20evals');

  const address = screen.getByTestId('location').textContent!;
  cleanup();
  renderPage(<ProjectDetail />, { path: address, route: '/app/project/:projectId' });
  expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('R&D + Safety');
  expect(screen.getByText('Alignment & evals')).toBeTruthy();
  await screen.findByText('Attention Is All You Need');
});

test('delete removes the project with its items at once and reloads', async () => {
  renderPage(<ProjectsList />, { user: USER });
  await screen.findByText('2 Projects');
  fireEvent.click(screen.getAllByRole('button', { name: 'Delete project' })[0]);
  await waitFor(() => expect(calls('GET', '/kb/collections/roots')).toHaveLength(2));
  const removed = calls('DELETE', '/kb/collections/p1')[0];
  expect(removed.url.search).toBe('?mode=with_items');
  expect(screen.queryByRole('dialog')).toBeNull();
});

describe('the create dialog', () => {
  afterEach(() => document.getElementById('create-project-modal')?.remove());

  test('cancelling leaves the promise pending and reloads nothing', async () => {
    const settled = vi.fn();
    void showCreateProjectModal().then(settled);
    const dialog = await screen.findByRole('dialog');
    expect((within(dialog).getByRole('button', { name: 'Create Project' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(document.getElementById('create-project-modal')).toBeNull());
    expect(settled).not.toHaveBeenCalled();
    expect(service.requests).toHaveLength(0);
  });

  test('creating posts the trimmed fields, announces the new project and resolves with it', async () => {
    const announced = vi.fn();
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.refreshProjectsList, announced);
    const created = showCreateProjectModal();
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByPlaceholderText('e.g., LLM Safety Research'), { target: { value: ' New one ' } });
    fireEvent.change(within(dialog).getByPlaceholderText('Brief description of this project...'), { target: { value: 'About it' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Create Project' }));
    await expect(created).resolves.toMatchObject({ id: 'p3' });
    expect(announced).toHaveBeenCalledTimes(1);
    expect(document.getElementById('create-project-modal')).toBeNull();
    subscription.unsubscribe();
  });
});

describe('experiment status rounds', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  test('finished experiments drop out, a failed request stays pending and is asked again 15 s later', async () => {
    renderPage(<Experiments collectionId="c-experiments" projectId="p1" />);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(10);
    });
    const card = (title: string) => screen.getByText(title).closest('article')!;
    await vi.waitFor(() => expect(within(card('Finished')).getByText('Done')).toBeTruthy(), { timeout: 15_000 });
    expect(within(card('Finished')).getByText('3 cited papers')).toBeTruthy();
    expect(within(card('Still running')).getByText('Running')).toBeTruthy();
    expect(within(card('Flaky status')).getByText('Pending')).toBeTruthy();
    const asked = (id: string) => calls('GET', `/paperbypass/workflows/${id}`).length;
    expect([asked('wf-flaky'), asked('wf-running'), asked('wf-done')]).toEqual([1, 1, 1]);

    await act(async () => {
      await vi.advanceTimersByTimeAsync(POLL_INTERVAL - 100);
    });
    expect(asked('wf-flaky')).toBe(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    expect([asked('wf-flaky'), asked('wf-running'), asked('wf-done')]).toEqual([2, 2, 1]);
    expect(within(card('Flaky status')).getByText('Pending')).toBeTruthy();
  });
});

test('"Create Experiment" goes to the reproduction agent with the project id', async () => {
  renderPage(<Experiments collectionId="c-experiments" projectId="p 1" />);
  fireEvent.click(screen.getByRole('button', { name: 'Create Experiment' }));
  expect(screen.getByTestId('location').textContent).toBe('/app/tavrix?collection_id=p%201');
});

test('adding experiments links the chosen workflows; linked ones are disabled', async () => {
  pickFixture(service, 'tavrix-workflows');
  renderPage(<Experiments collectionId="c-experiments" projectId="p1" />);
  await screen.findByText('Finished');
  fireEvent.click(screen.getByRole('button', { name: 'Add Experiment' }));
  const dialog = await screen.findByRole('dialog');
  const boxes = await within(dialog).findAllByRole('checkbox');
  expect((boxes[0] as HTMLInputElement).disabled).toBe(true);
  fireEvent.click(boxes[1]);
  fireEvent.click(within(dialog).getByRole('button', { name: 'Add' }));
  await waitFor(() => expect(calls('POST', '/kb/project/experiment/create')).toHaveLength(1));
  expect(JSON.parse(calls('POST', '/kb/project/experiment/create')[0].body)).toEqual({
    experiment_id: 'wf-other',
    project_id: 'p1',
    title: 'wf-other',
  });
  await screen.findByText('Successfully added 1 experiments');
});

test('adding experiments that the service refuses says so and keeps the dialog with the choice', async () => {
  // Notices of earlier tests are gone first.
  message.destroy();
  pickFixture(service, 'tavrix-workflows');
  failOn(service, 'post', '/api/v1/kb/project/experiment/create', 'failure-server-error');
  renderPage(<Experiments collectionId="c-experiments" projectId="p1" />);
  await screen.findByText('Finished');
  fireEvent.click(screen.getByRole('button', { name: 'Add Experiment' }));
  const dialog = await screen.findByRole('dialog');
  const boxes = await within(dialog).findAllByRole('checkbox');
  fireEvent.click(boxes[1]);
  fireEvent.click(within(dialog).getByRole('button', { name: 'Add' }));
  await screen.findByText('None of the selected experiments could be added');
  expect(screen.queryByText(/Successfully added/)).toBeNull();
  expect(screen.getByRole('dialog')).toBe(dialog);
  expect((within(dialog).getAllByRole('checkbox')[1] as HTMLInputElement).checked).toBe(true);
});

// The add dialog's list of the user's reproduction workflows: a spinner while it loads, "Failed to
// load" with Retry when it failed, and "No experiments available to add" only for a list that
// loaded empty. A 401 goes through the session's one refresh.
describe('the add-experiment dialog', () => {
  const WORKFLOWS = '/api/v1/paperbypass/workflows';
  const asked = () => service.requests.filter((r) => r.url.pathname === WORKFLOWS).length;
  const EMPTY = 'No experiments available to add';

  async function openDialog(user: Record<string, unknown> = USER) {
    const view = renderPage(<Experiments collectionId="c-experiments" projectId="p1" />, { user });
    await screen.findByText('Finished');
    fireEvent.click(screen.getByRole('button', { name: 'Add Experiment' }));
    return { ...view, dialog: await screen.findByRole('dialog') };
  }

  test('while the list loads: a spinner, not the empty text; then the workflows', async () => {
    const answer = holdAnswers(service, 'get', WORKFLOWS, 'tavrix-workflows');
    const { dialog } = await openDialog();
    await waitFor(() => expect(asked()).toBe(1));
    expect(dialog.querySelector('[aria-busy="true"] .ant-spin-spinning')).not.toBeNull();
    expect(within(dialog).queryByText(EMPTY)).toBeNull();
    answer();
    expect(await within(dialog).findAllByRole('checkbox')).toHaveLength(2);
    expect(dialog.querySelector('.ant-spin-spinning')).toBeNull();
  });

  test('a list that loaded empty says so', async () => {
    pickFixture(service, 'tavrix-workflows-empty');
    const { dialog } = await openDialog();
    expect(await within(dialog).findByText(EMPTY)).toBeTruthy();
    expect(within(dialog).queryByRole('alert')).toBeNull();
  });

  test.each(Object.entries(loadFailureCases(service, 'get', WORKFLOWS)))(
    '%s: "Failed to load" with Retry, never the empty text; Retry reads the list once',
    async (_form, failure) => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      pickFixture(service, 'tavrix-workflows');
      failure.arrange();
      const { dialog, store } = await openDialog(storeRenewableSession({ user_id: 'u1', token: 'old' }));
      const alert = await within(dialog).findByRole('alert');
      expect(alert.textContent).toContain('Failed to load');
      expect(within(dialog).queryByText(EMPTY)).toBeNull();
      expect(asked()).toBe(failure.asked);
      expect(calls('POST', '/auth/user/refresh')).toHaveLength(failure.refreshes);
      expect(store.getState().user.user !== null).toBe(failure.signedIn);

      fireEvent.click(within(alert).getByRole('button', { name: 'Retry' }));
      expect(await within(dialog).findAllByRole('checkbox')).toHaveLength(2);
      expect(within(dialog).queryByRole('alert')).toBeNull();
      expect(asked()).toBe(failure.asked + 1);
    },
  );
});

describe('surveys', () => {
  test('a project without papers shows the code-4003002 text and ends the busy state', async () => {
    pickFixture(service, 'project-survey-no-papers');
    renderPage(<Surveys collectionId="c-surveys" paperRows={[]} />);
    await screen.findByText('Attention survey');
    fireEvent.click(screen.getByRole('button', { name: 'Generate Survey' }));
    await screen.findByText('No papers in current project, unable to generate Survey');
    await waitFor(() => expect(screen.getByRole('button', { name: 'Generate Survey' }).className).not.toContain('loading'));
  });

  test('generating sends the papers, the language and the new session, and reloads at the agent end', async () => {
    pickFixture(service, 'project-survey-done');
    pickFixture(service, 'project-survey-session');
    const row = { nodeId: 'i1', node: { end: { data: { action: 't', metadata: {} } } } };
    renderPage(<Surveys collectionId="c-surveys" paperRows={[row]} />);
    await screen.findByText('2 cited papers');
    fireEvent.click(screen.getByRole('button', { name: 'Generate Survey' }));
    await waitFor(() => expect(calls('GET', '/kb/project/c-surveys/surveys')).toHaveLength(2));
    expect(JSON.parse(calls('POST', '/kb/survey/v2/library')[0].body)).toEqual({
      item_ids: ['i1'],
      lang: 'en',
      survey_session_id: 'ss-new',
      taxonomy_only: false,
      collection_id: 'c-surveys',
    });
  });

  test('in Chinese the cards and the button read as the product writes them', async () => {
    await i18n.changeLanguage('zh');
    try {
      renderPage(<Surveys collectionId="c-surveys" paperRows={[]} />);
      await screen.findByText('Attention survey');
      expect(screen.getByRole('button', { name: '生成Survey' })).toBeTruthy();
      expect(screen.getByText('2 篇引用论文')).toBeTruthy();
    } finally {
      await i18n.changeLanguage('en');
    }
  });

  test('a double click on a card\'s delete sends one DELETE, busy until the list is back', async () => {
    renderPage(<Surveys collectionId="c-surveys" paperRows={[]} />);
    await screen.findByText('Attention survey');
    const remove = screen.getByRole('button', { name: 'Delete survey' });
    fireEvent.click(remove);
    fireEvent.click(remove);
    await waitFor(() => expect(screen.getByRole('button', { name: 'Delete survey' }).getAttribute('aria-busy')).toBe('true'));
    await waitFor(() => expect(calls('GET', '/kb/project/c-surveys/surveys')).toHaveLength(2));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Delete survey' }).getAttribute('aria-busy')).toBeNull());
    expect(calls('DELETE', '/kb/library/runs/s1/remove')).toHaveLength(1);
  });
});
