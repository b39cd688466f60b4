// Lists and details of projects and agents as their users meet them when the service fails: a
// spinner while loading, the empty text only for a list that loaded empty, and on failure a message
// with Retry that loads the list; a refused call goes through one refresh of the session.
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import type { ReactElement } from 'react';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { InspirationSession } from '../../inspiration/views/InspirationSession';
import { FileBrowser } from '../../inspiration/views/workspace/FileBrowser';
import { Explorer } from '../../tavrix/views/workspace/Explorer';
import { Experiments } from './Experiments';
import { Papers } from './Papers';
import { ProjectDetail } from './ProjectDetail';
import { ProjectSession } from './ProjectSession';
import { ProjectsList } from './ProjectsList';
import { Surveys } from './Surveys';

const service = useServiceFixtures();
const USER = { user_id: 'u1', token: 'x' };

interface Screen {
  element: ReactElement;
  path?: string;
  route?: string;
  failure: string;
  answer: string;
  loaded: string;
  empty: string;
}

const SCREENS: Record<string, Screen> = {
  'project list': { element: <ProjectsList />, failure: 'project-roots-refused', answer: 'project-roots', loaded: 'R&D + Safety', empty: 'No projects yet' },
  'sidebar projects': { element: <ProjectSession />, failure: 'project-roots-refused', answer: 'project-roots', loaded: 'R&D + Safety', empty: 'No projects yet' },
  'project detail': {
    element: <ProjectDetail />,
    path: '/app/project/p1?t=R%26D&d=',
    route: '/app/project/:projectId',
    failure: 'project-descendants-server-error',
    answer: 'project-descendants',
    loaded: 'Attention Is All You Need',
    empty: 'No papers yet',
  },
  'project papers': { element: <Papers collectionId="c-papers" />, failure: 'project-papers-server-error', answer: 'project-papers', loaded: 'Attention Is All You Need', empty: 'No papers yet' },
  'project surveys': {
    element: <Surveys collectionId="c-surveys" paperRows={[]} />,
    failure: 'project-surveys-server-error',
    answer: 'project-surveys',
    loaded: 'Attention survey',
    empty: 'No surveys yet',
  },
  'project experiments': {
    element: <Experiments collectionId="c-experiments" projectId="p1" />,
    failure: 'project-experiments-server-error',
    answer: 'project-experiments',
    loaded: 'Finished',
    empty: 'No experiments yet',
  },
  'agent history': {
    element: <InspirationSession />,
    path: '/app/agent/wf-agent-1',
    route: '/app/agent/:id',
    failure: 'agent-list-server-error',
    answer: 'agent-list',
    loaded: 'GPU reproduction of GAT',
    empty: 'No history yet',
  },
  'agent files': {
    element: <FileBrowser workflowId="wf-agent-1" />,
    failure: 'agent-workflow-directory-server-error',
    answer: 'agent-workflow-directory',
    loaded: 'plan.md',
    empty: 'No files',
  },
  'reproduction files': {
    element: <Explorer workflowId="wf-tx-run" />,
    failure: 'tavrix-directory-server-error',
    answer: 'tavrix-directory',
    loaded: 'paper.pdf',
    empty: 'No files',
  },
};

test.each(Object.keys(SCREENS))('%s: a failed load says so with Retry, never the empty text; Retry loads it', async (name) => {
  const { element, path, route, failure, answer, loaded, empty } = SCREENS[name];
  // The handler added last answers first: the failure once, then the recorded answer.
  pickFixture(service, answer);
  pickFixture(service, failure, { once: true });
  renderPage(element, { path, route, user: USER });
  const alert = await screen.findByRole('alert');
  expect(alert.textContent).toContain('Failed to load');
  expect(screen.queryByText(empty)).toBeNull();
  fireEvent.click(within(alert).getByRole('button', { name: /Retry/ }));
  expect(await screen.findByText(loaded)).toBeTruthy();
  expect(screen.queryByRole('alert')).toBeNull();
});

test.each(['project list', 'agent history', 'agent files'])('%s: while loading a spinner, not the empty text', async (name) => {
  const { element, path, route, answer, loaded, empty } = SCREENS[name];
  pickFixture(service, answer);
  renderPage(element, { path, route, user: USER });
  expect(document.querySelector('.ant-spin')).not.toBeNull();
  expect(screen.queryByText(empty)).toBeNull();
  expect(await screen.findByText(loaded)).toBeTruthy();
});

test('a project list that loaded empty says "No projects yet"', async () => {
  pickFixture(service, 'project-roots-empty');
  renderPage(<ProjectsList />, { user: USER });
  expect(await screen.findByText('No projects yet')).toBeTruthy();
  expect(screen.queryByRole('alert')).toBeNull();
});

// A refused list goes through one refresh; only a refused refresh ends the session.
test.each<[string, string | null, 'loaded' | 'failed' | 'signed-out']>([
  ['refresh answers a new token', 'user-refresh', 'loaded'],
  ['refresh answers 500', 'user-refresh-server-error', 'failed'],
  ['refresh refused', 'user-refresh-unauthorized', 'signed-out'],
])('401 on the project list, %s', async (_case, refresh, outcome) => {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, { user_id: 'u1', token: 'old' });
  StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
  pickFixture(service, 'project-roots');
  pickFixture(service, 'project-roots-status-401', { once: true });
  if (refresh) pickFixture(service, refresh);
  const { store } = renderPage(<ProjectsList />, { user: { user_id: 'u1', token: 'old' } });
  if (outcome === 'loaded') {
    expect(await screen.findByText('R&D + Safety')).toBeTruthy();
    expect(store.getState().user.user).not.toBeNull();
  } else if (outcome === 'failed') {
    expect((await screen.findByRole('alert')).textContent).toContain('Failed to load');
    expect(store.getState().user.user).not.toBeNull();
    expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBe('rt-1');
  } else {
    expect(await screen.findByText('Sign in to create your own projects')).toBeTruthy();
    await waitFor(() => expect(store.getState().user.user).toBeNull());
  }
});
