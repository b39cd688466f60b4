import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { useAppSelector } from '../../../store/hooks';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import {
  chatActions,
  chatSelectors,
  type HistoryItem,
  processHistoryMessages,
} from '../../../entities/chat';
import { setLocation } from '../../route/routeSlice';
import { sessionActions } from '../../../entities/session';
import { libraryChatActions, libraryChatSelectors } from '../../libraryChat/libraryChatSlice';
import { LibraryChatTaskAnalysis } from './LibraryChatTaskAnalysis';
import { TaskAnalysis } from './TaskAnalysis';

const service = useServiceFixtures();
const S = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const PATH = `/app/search/${S}/gnn`;

// The parent's view of the actions the panel exposes.
const exposeActions = (actions: { onReSearch: () => void; enabled: boolean }) => Object.assign(window, { __task: actions });

function Panel() {
  const nodes = useAppSelector(chatSelectors.getCurrentRoundChildren);
  return <TaskAnalysis fatherNodes={nodes} onExposeActions={exposeActions} />;
}

function mount({ running = false, path = PATH, route = '/app/search/:uuid/:slug' } = {}) {
  const view = renderPage(<Panel />, { path, route, user: { sub: 'u-1' } });
  const history = fixtureByName('search-share-history') as { body: { data: { messages: unknown } } };
  let groups = processHistoryMessages<HistoryItem>(history.body.data.messages);
  if (running) groups = groups.map((g) => g.filter((e) => !(e.metadata?.name === 'mx_agent' && e.metadata?.event === 'onAgentEnd')));
  act(() => {
    view.store.dispatch(setLocation({ pathname: path } as never));
    view.store.dispatch(sessionActions.setSearchSessionId(S));
    view.store.dispatch(sessionActions.setSharedSessionId(S));
    view.store.dispatch(chatActions.addSharedHistoryMessages({ messages: groups, uuid: S }));
  });
  return view;
}

const item = (text: string) => screen.getByText(`# ${text}`).closest('li') as HTMLElement;
const exposed = () => (window as unknown as { __task: { onReSearch: () => void; enabled: boolean } }).__task;

describe('TaskAnalysis', () => {
  it('while the round runs there are no edit controls and the header spins', async () => {
    mount({ running: true });
    await screen.findByText('# GNN molecular property prediction');
    expect(screen.queryByText('+Add Query')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Re-Search' })).toBeNull();
    expect(within(item('GNN molecular property prediction')).queryByRole('button', { name: 'Edit' })).toBeNull();
    expect(document.querySelector('.tsr-task-panel__head .anticon-loading')).toBeTruthy();
  });

  it('a shared session shows its ended task read-only', async () => {
    mount({ path: `/app/shared/${S}`, route: '/app/shared/:uuid' });
    await screen.findByText('# GNN molecular property prediction');
    expect(document.querySelector('.tsr-task-panel__head .tsr-task-panel__done')).toBeTruthy();
    expect(screen.queryByText('+Add Query')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Re-Search' })).toBeNull();
  });

  it('refuses a duplicate in other letter case, accepts its own text, and cuts long input', async () => {
    mount();
    await screen.findByText('# message passing chemistry');
    fireEvent.click(within(item('message passing chemistry')).getByRole('button', { name: 'Edit' }));
    const dialog = await screen.findByRole('dialog');
    const field = within(dialog).getByRole('textbox') as HTMLTextAreaElement;
    fireEvent.change(field, { target: { value: 'gnn MOLECULAR property prediction' } });
    expect(within(dialog).getByRole('alert').textContent).toBe('Query already exists, please enter different content');
    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.change(field, { target: { value: 'x'.repeat(150) } });
    expect(field.value).toHaveLength(100);
    expect(within(dialog).getByText('You can input 100 characters at most.')).toBeTruthy();
    expect(within(dialog).getByText('100/100')).toBeTruthy();
    fireEvent.change(field, { target: { value: 'message passing chemistry' } });
    expect(within(dialog).queryByRole('alert')).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('the only remaining criterion cannot be deleted', async () => {
    mount();
    await screen.findByText('# Published since 2022');
    fireEvent.click(within(item('Published since 2022')).getByRole('button', { name: 'Delete' }));
    fireEvent.click(within(await screen.findByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(screen.queryByText('# Published since 2022')).toBeNull());
    const last = within(item('Uses graph neural networks')).getByRole('button', { name: 'Delete' });
    expect(last.hasAttribute('disabled')).toBe(true);
  });

  it('after editing only criteria, Re-Search sends "edit_criteria" with the parent session', async () => {
    const { store } = mount();
    await screen.findByText('# Published since 2022');
    expect(exposed().enabled).toBe(false);
    expect(screen.getByRole('button', { name: 'Re-Search' }).hasAttribute('disabled')).toBe(true);
    fireEvent.click(screen.getByText('+Add Criteria'));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByRole('textbox'), { target: { value: 'Open-source code' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'OK' }));
    await waitFor(() => expect(exposed().enabled).toBe(true));
    expect(screen.getByRole('button', { name: 'Re-Search' }).hasAttribute('disabled')).toBe(false);
    expect(store.getState().tasks.current.criteria.at(-1)).toEqual({ description: 'Open-source code', name: 'Open-source code', weight: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Re-Search' }));
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('/search/completions'))).toBe(true));
    const body = JSON.parse(service.requests.find((r) => r.url.pathname.endsWith('/search/completions'))!.body);
    expect(body).toMatchObject({
      message: 'graph neural networks for molecules',
      slow_search: true,
      limit: 20,
      offset: 0,
      edited_task: { parent_session: S, edited_type: 'edit_criteria' },
    });
    expect(JSON.parse(service.requests.find((r) => r.url.pathname.endsWith('/search/session/new'))!.body)).toMatchObject({
      title: 'graph neural networks for molecules',
    });
    expect(screen.getByTestId('location').textContent).toBe(`/app/search/${S}`);
  });
});

describe('the library chat panel', () => {
  const CHAT = '7c1e9b2a-4d3f-4e5a-8b6c-1a2b3c4d5e6f';
  const CHAT_PATH = `/app/chat/${CHAT}`;
  const record = (event: string, name: string, run_id: string, parent_id?: string, content?: unknown) =>
    JSON.stringify({ event, name, run_id, parent_id, session_uuid: CHAT, data: { content: content ?? '', action: '', metadata: {} } });
  const tasks = JSON.stringify({ tasks: [{ function: 'search', task: 'attention papers' }, { function: 'llm', task: 'answer from them' }] });

  function LibraryPanel() {
    const nodes = useAppSelector(libraryChatSelectors.getCurrentRoundChildren);
    return <LibraryChatTaskAnalysis fatherNodes={nodes as never} />;
  }

  it.each([
    ['every step so far ended, the round not: the last stage still runs', false, 'loading'],
    ['the round ended', true, 'check-circle'],
  ])('%s', (_name, rootEnded, icon) => {
    const view = renderPage(<LibraryPanel />, { path: CHAT_PATH, route: '/app/chat/:uuid', user: { sub: 'u-1' } });
    act(() => {
      view.store.dispatch(setLocation({ pathname: CHAT_PATH } as never));
      view.store.dispatch(sessionActions.setChatSessionId(CHAT));
      for (const data of [
        record('onAgentStart', 'mx_agent', 'lc-root'),
        record('onAgentStart', 'planner_agent', 'lc-plan', 'lc-root'),
        record('onAgentEnd', 'planner_agent', 'lc-plan', 'lc-root', tasks),
        record('onAgentStart', 'executor_agent', 'lc-exec', 'lc-root'),
        record('onToolStart', 'search', 'lc-search', 'lc-exec'),
        record('onToolEnd', 'search', 'lc-search', 'lc-exec'),
        record('onAgentEnd', 'executor_agent', 'lc-exec', 'lc-root'),
        ...(rootEnded ? [record('onAgentEnd', 'mx_agent', 'lc-root')] : []),
      ])
        view.store.dispatch(libraryChatActions.addMessage({ data }));
    });
    const head = screen.getByRole('button', { name: /Task Execution Details/ });
    expect(within(head).getByRole('img').getAttribute('aria-label')).toBe(icon);
    expect(screen.getByText('answer from them')).toBeTruthy();
  });
});
