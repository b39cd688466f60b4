// The end of a session as the user meets it, in the real route table, layout and library against
// the recorded service: when the service refuses the session (at the start, or when the screens'
// calls are turned away and the one refresh is refused) one notice says so, once per ending, and
// the library says that its papers are still on this machine when the desktop's store has some.
import '../shell/testing/polyfills';

import { act, render, screen, waitFor } from '@testing-library/react';
import { App as AntApp } from 'antd';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';
import i18n from '../i18n';
import { failOn } from '../test/failureForms';
import { installFakeLocalStore, localItem } from '../test/localStore';
import { makeStore } from '../test/renderShell';
import { useServiceFixtures } from '../test/service';
import { AppContent } from './App';
import { runAppInitialization } from './hooks/useAppInitialization';

const service = useServiceFixtures();
const user = (fixtureByName('user-callback') as { body: { data: Record<string, unknown> } }).body.data;
const ACCOUNT = String(user.user_id);

vi.setConfig({ testTimeout: 120_000 });
const slow = { timeout: 45_000 };

const ENDED = 'Your session has ended. Sign in again.';
const SIGNED_OUT = 'Sign in to Create Your Own Library.';
const KEPT = 'Your papers are kept on this machine. Sign in again to see them.';

afterEach(async () => {
  removeDesktopGlobals();
  localStorage.clear();
  vi.restoreAllMocks();
  await i18n.changeLanguage('en');
});

const refreshes = () => service.requests.filter((request) => request.url.pathname === '/api/v1/auth/user/refresh').length;

/** A stored session, started as the page starts (the boot's refresh), then the library's screens. */
async function startAt(path: string, ending: Ending) {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
  StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, user.refresh_token, { expiresInMs: 86_400_000 });
  const store = makeStore();
  ending.beforeStart();
  await runAppInitialization(store.dispatch);
  ending.afterStart();
  const frame = () => (
    <Provider store={store}>
      <I18nextProvider i18n={i18n}>
        <AntApp>
          <MemoryRouter initialEntries={[path]}>
            <AppContent />
          </MemoryRouter>
        </AntApp>
      </I18nextProvider>
    </Provider>
  );
  const view = render(frame());
  return { store, view, frame };
}

const noticesSaying = (text: string) => [...document.querySelectorAll('.ant-message-notice')].filter((notice) => notice.textContent?.includes(text));

// How the session ends: the start's refresh is refused, or the start renews it and the library's
// list and the sidebar's collections are then turned away and their one refresh is refused.
interface Ending {
  beforeStart: () => void;
  afterStart: () => void;
  refreshes: number;
}
const ENDINGS: Record<'the start' | 'the screens', Ending> = {
  'the start': {
    beforeStart: () => failOn(service, 'post', '/api/v1/auth/user/refresh', 'user-refresh-unauthorized'),
    afterStart: () => undefined,
    refreshes: 1,
  },
  'the screens': {
    beforeStart: () => {
      failOn(service, 'get', '/api/v1/kb/libraries/items', 'library-items-status-401', { once: false });
      failOn(service, 'get', '/api/v1/kb/collections/all', 'failure-unauthorized', { once: false });
    },
    // The start's refresh got a new token; the next one is refused.
    afterStart: () => failOn(service, 'post', '/api/v1/auth/user/refresh', 'user-refresh-unauthorized', { once: false }),
    refreshes: 2,
  },
};

describe('the end of a session', () => {
  it.each<[string, keyof typeof ENDINGS, 'browser' | 'desktop, papers kept' | 'desktop, nothing kept', string]>([
    ['at the start, in a browser', 'the start', 'browser', SIGNED_OUT],
    ['at the start, in the desktop with papers kept', 'the start', 'desktop, papers kept', KEPT],
    ['on the screens, in a browser', 'the screens', 'browser', SIGNED_OUT],
    ['on the screens, in the desktop with papers kept', 'the screens', 'desktop, papers kept', KEPT],
    ['on the screens, in the desktop with nothing kept', 'the screens', 'desktop, nothing kept', SIGNED_OUT],
  ])('%s: one notice, and the library says what it keeps', async (_name, ending, where, libraryText) => {
    if (where !== 'browser') installFakeLocalStore(where === 'desktop, papers kept' ? [localItem('zotero:1:A', { accountId: ACCOUNT })] : []);
    const { view, frame } = await startAt('/app/library', ENDINGS[ending]);
    expect(await screen.findByText(libraryText, {}, slow)).toBeTruthy();
    await waitFor(() => expect(noticesSaying(ENDED)).toHaveLength(1), slow);
    // The screens turned away together shared one refresh.
    expect(refreshes()).toBe(ENDINGS[ending].refreshes);
    expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBeNull();

    // The frame comes again (a new layout): the ending has been told, nothing says it twice.
    view.unmount();
    render(frame());
    expect(await screen.findByText(libraryText, {}, slow)).toBeTruthy();
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(noticesSaying(ENDED)).toHaveLength(0);
  });

  it('the notice and the library in Chinese', async () => {
    await i18n.changeLanguage('zh');
    installFakeLocalStore([localItem('zotero:1:A', { accountId: ACCOUNT })]);
    await startAt('/app/library', ENDINGS['the start']);
    expect(await screen.findByText('您的文献仍保存在本机，重新登录即可查看。', {}, slow)).toBeTruthy();
    await waitFor(() => expect(noticesSaying('会话已结束，请重新登录。')).toHaveLength(1), slow);
  });
});
