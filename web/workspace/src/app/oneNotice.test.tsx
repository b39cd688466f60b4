// One failure, one notice, in plain words: the screens as a signed-in user meets them in the real
// route table and layout, against the recorded service with one call failing. A screen that tells
// the failure itself (a toast, the upload shelf) takes the place of the window's network notice;
// a screen that only shows its failed state keeps the network notice, which names the cause; a
// background call (tracking) tells nothing at all. No notice and no screen shows the service's
// error object, a parser's or the transport's words.
import '../shell/testing/polyfills';
import './store/detachedStore';
import '../test/blobBytes';

import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { App as AntApp, message } from 'antd';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { httpClient } from '../api';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { UploadProvider } from '../features/upload/UploadProvider';
import type { PutObject } from '../features/upload/uploadFile';
import i18n from '../i18n';
import { failOn, storeRenewableSession } from '../test/failureForms';
import { QUICK_SESSION, answerWith } from '../test/namedFixtures';
import { pickFixture } from '../test/pickFixture';
import { makeStore, registeredUser } from '../test/renderShell';
import { useServiceFixtures } from '../test/service';
import { AppContent } from './App';

vi.mock('posthog-js', () => ({ default: { capture: vi.fn(), init: vi.fn() } }));
vi.setConfig({ testTimeout: 180_000 });
const slow = { timeout: 45_000 };

const service = useServiceFixtures();

afterEach(async () => {
  // The project dialog and the static notices live outside the page's root.
  if (document.getElementById('create-project-modal')) {
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(document.getElementById('create-project-modal')).toBeNull(), slow);
  }
  act(() => message.destroy());
  await waitFor(() => expect(notices()).toEqual([]), slow);
  localStorage.clear();
  vi.restoreAllMocks();
  await i18n.changeLanguage('en');
});

// What the screen shows when the service answers with each failure form, and the network notice
// for it (none for a body that is not JSON or for no answer at all).
const FORMS = {
  '500': { fixture: 'failure-server-error', notice: 'Server error: Internal Server Error (500)' },
  '429': { fixture: 'failure-rate-limited', notice: 'You have reached your usage limit. Please try again later.' },
  '502 HTML page': { fixture: 'failure-bad-gateway-page', notice: 'Bad Gateway' },
  'invalid JSON': { fixture: 'failure-invalid-json', notice: null },
  'no answer': { fixture: null, notice: null },
} as const;
type Form = keyof typeof FORMS;

const RAW_WORDS = /"code"|\{"|JSON|Unexpected token|Failed to fetch|store unavailable|quota exhausted/;

// Nothing gets past the object store in these cases: the credential is where they fail.
const put = vi.fn<PutObject>(async () => undefined);

function renderApp(path: string) {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: 'x' });
  const store = makeStore(registeredUser({ user_id: 'u1', team_id: 't1' }));
  render(
    <Provider store={store}>
      <I18nextProvider i18n={i18n}>
        <AntApp>
          <MemoryRouter initialEntries={[path]}>
            <UploadProvider putObject={put}>
              <AppContent />
            </UploadProvider>
          </MemoryRouter>
        </AntApp>
      </I18nextProvider>
    </Provider>,
  );
}

const notices = () => Array.from(document.querySelectorAll('.ant-message-notice'), (notice) => notice.textContent?.trim() ?? '');
// Lets the task that saw the failure end, and the notices it leads to render.
const nextTask = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
const rowWith = (text: string) => screen.getAllByRole('row').find((row) => row.textContent?.includes(text)) as HTMLElement;

interface Screen {
  path: string;
  method: 'get' | 'post';
  fails: string;
  /** What the user does until the failing request goes out. */
  act: () => Promise<unknown>;
  /** Waits until the screen shows the failure. */
  failed: () => Promise<unknown>;
  /**
   * The screen's own notice, which takes the place of the network notice; null when the screen's
   * own state is all that tells the failure (the upload's shelf, the reader's page).
   */
  tells?: string | null;
}

const SCREENS: Record<string, Screen> = {
  'Trash restore': {
    path: '/app/library/trash',
    method: 'post',
    fails: '/api/v1/kb/trash/trash/items/batch/restore',
    async act() {
      await waitFor(() => expect(rowWith('A trashed paper')).toBeTruthy(), slow);
      fireEvent.click(within(rowWith('A trashed paper')).getByRole('checkbox'));
      fireEvent.click(screen.getByRole('button', { name: 'Restore' }));
    },
    failed: () => waitFor(() => expect(notices()).toContain('Restore failed'), slow),
    tells: 'Restore failed',
  },
  'library delete': {
    path: '/app/library',
    method: 'post',
    fails: '/api/v1/kb/items/batch/delete',
    async act() {
      await waitFor(() => expect(rowWith('Attention Is All You Need')).toBeTruthy(), slow);
      fireEvent.click(within(rowWith('Attention Is All You Need')).getByRole('button', { name: 'Delete' }));
      fireEvent.click(await screen.findByRole('button', { name: 'Confirm' }, slow));
    },
    failed: () => waitFor(() => expect(notices()).toContain('Failed to delete from the library list'), slow),
    tells: 'Failed to delete from the library list',
  },
  'project create': {
    path: '/app/projects',
    method: 'post',
    fails: '/api/v1/kb/collections/project/new',
    async act() {
      fireEvent.click(await screen.findByRole('button', { name: '+ New Project' }, slow));
      const dialog = await screen.findByRole('dialog', {}, slow);
      fireEvent.change(within(dialog).getByPlaceholderText('e.g., LLM Safety Research'), { target: { value: 'Safety' } });
      fireEvent.change(within(dialog).getByPlaceholderText('Brief description of this project...'), { target: { value: 'Evals' } });
      fireEvent.click(within(dialog).getByRole('button', { name: 'Create Project' }));
    },
    async failed() {
      await waitFor(() => expect(notices()).toContain('Failed to create the project'), slow);
      // The dialog stays, with what the user typed, for another try.
      expect((within(screen.getByRole('dialog')).getByRole('button', { name: 'Create Project' }) as HTMLButtonElement).disabled).toBe(false);
    },
    tells: 'Failed to create the project',
  },
  upload: {
    path: '/app/library',
    method: 'post',
    fails: '/api/v1/kb/items/oss-credential',
    async act() {
      // The library header's Add menu holds the picker.
      fireEvent.click(await screen.findByRole('button', { name: /Add/ }, slow));
      const picker = await screen.findByTestId('upload-input-header-add-file', {}, slow);
      fireEvent.change(picker, { target: { files: [new File(['%PDF-1.4\n'], 'paper.pdf', { type: 'application/pdf' })] } });
    },
    async failed() {
      const panel = await screen.findByRole('status', { name: 'Uploads' }, slow);
      await within(panel).findByText('paper.pdf was not added to your library.', {}, slow);
      expect(within(panel).getByText('The server did not accept the upload.')).toBeTruthy();
    },
    tells: null,
  },
  // The reader's page, outside the workspace's layout, shows its failed state with Retry.
  reader: {
    path: '/app/library/files/srv-1',
    method: 'get',
    fails: '/api/v1/kb/items/srv-1',
    act: async () => undefined,
    async failed() {
      await screen.findByText('The item could not be loaded', {}, slow);
      expect(screen.getByRole('button', { name: 'Retry' })).toBeTruthy();
    },
    tells: null,
  },
};

const cases = Object.entries(SCREENS).flatMap(([name, row]) => (Object.keys(FORMS) as Form[]).map((form) => [name, form, row] as const));

describe('one failure, one notice', () => {
  it.each(cases)('%s, %s', async (_name, form, row) => {
    failOn(service, row.method, row.fails, FORMS[form].fixture);
    renderApp(row.path);
    await row.act();
    await row.failed();
    const own = row.tells === undefined ? FORMS[form].notice : row.tells;
    const expected = own ? [own] : [];
    if (expected.length) await waitFor(() => expect(notices()).toEqual(expected), slow);
    await nextTask();
    await nextTask();
    expect(notices()).toEqual(expected);
    expect(document.body.textContent).not.toMatch(RAW_WORDS);
  });

  it('a list that failed keeps the network notice, in the window\'s language', async () => {
    await i18n.changeLanguage('zh');
    failOn(service, 'get', '/api/v1/kb/trash/trash/items', 'failure-server-error');
    renderApp('/app/library/trash');
    await screen.findByText('加载失败', {}, slow);
    await waitFor(() => expect(notices()).toEqual(['服务器错误：Internal Server Error（500）']), slow);
  });
});

// A create the service turns away with a 401 goes through one refresh of the session; refused, the
// session ends, and its end notice is the one notice (the entry's own failure text is not added).
describe('a create whose session is refused', () => {
  it.each<[string, string, string, () => Promise<void>]>([
    [
      'Q&A',
      '/app/scholar-qa',
      '/api/v1/kb/chat/session/new',
      async () => {
        const box = await screen.findByPlaceholderText('Type your question...', {}, slow);
        fireEvent.change(box, { target: { value: 'How do graph attention networks weigh neighbours?' } });
        fireEvent.click(screen.getByRole('button', { name: 'Send' }));
      },
    ],
    [
      'search',
      '/app/search',
      '/api/v1/search/session/new',
      async () => {
        const box = await screen.findByRole('textbox', { name: 'Search question' }, slow);
        fireEvent.change(box, { target: { value: 'graph neural networks for molecules' } });
        fireEvent.keyDown(box, { key: 'Enter' });
      },
    ],
  ])('%s: the session\'s end notice alone', async (_name, path, fails, ask) => {
    storeRenewableSession({ token: 'x' });
    failOn(service, 'post', fails, 'failure-unauthorized');
    pickFixture(service, 'user-refresh-unauthorized', { once: true });
    renderApp(path);
    await ask();
    await waitFor(() => expect(notices()).toEqual(['Your session has ended. Sign in again.']), slow);
    await nextTask();
    await nextTask();
    expect(notices()).toEqual(['Your session has ended. Sign in again.']);
  });
});

describe('the tracking call never alarms', () => {
  it.each<[string, string | null]>([
    ['202 Accepted', 'track-accepted'],
    ['200', 'trace-track'],
    ['500', 'failure-server-error'],
    ['429', 'failure-rate-limited'],
    ['502 HTML page', 'failure-bad-gateway-page'],
    ['no answer', null],
  ])('a like whose tracking is answered %s: no notice, the like stays', async (_name, fixture) => {
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    answerWith(service, 'search/quick-search', 'quick-search-page-1');
    answerWith(service, 'search/quick-search/vote', 'quick-search-vote');
    if (fixture === 'track-accepted' || fixture === 'trace-track') pickFixture(service, fixture);
    else failOn(service, 'post', '/api/v1/trace/track', fixture);
    const warned = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const sent = vi.spyOn(httpClient, 'request');
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'quick_search');
    renderApp(`/app/search/${QUICK_SESSION}`);
    const first = (await screen.findAllByRole('article', {}, slow))[0];
    fireEvent.click(within(first).getByRole('button', { name: 'Like' }));
    await waitFor(() => expect(sent).toHaveBeenCalledWith(expect.objectContaining({ path: 'trace/track', background: true })), slow);
    // The call settles, and what follows it has run.
    await Promise.allSettled(sent.mock.results.map((result) => result.value as Promise<unknown>));
    await nextTask();
    await nextTask();
    expect(notices()).toEqual([]);
    expect(within(first).getByRole('button', { name: 'Like' }).getAttribute('aria-pressed')).toBe('true');
    // A failed tracking call is only logged.
    const logged = warned.mock.calls.filter(([text]) => String(text).startsWith('[track]'));
    expect(logged).toHaveLength(fixture === 'track-accepted' || fixture === 'trace-track' ? 0 : 1);
  });
});
