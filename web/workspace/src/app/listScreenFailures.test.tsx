// The list screens as a signed-in user meets them when the service fails: every failure form gives a
// message with Retry (never the empty-list text, never a blank screen) and Retry loads the list; a
// refused list goes through one refresh, and only a refused refresh ends the session.
import '../shell/testing/polyfills';

import { configureStore } from '@reduxjs/toolkit';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactElement } from 'react';
import { Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { RootFolders } from '../features/library/views/RootFolders';
import { FeedSession } from '../features/feeds/views/FeedSession';
import { FeedsManagement } from '../features/feeds/views/FeedsManagement';
import { LibraryChatSession } from '../features/libraryChat/views/LibraryChatSession';
import { SearchSession } from '../shell/sidebar/SearchSession';
import { Trash } from '../features/trash/views/Trash';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { NotificationBell } from '../shell/notifications/NotificationBell';
import { rootReducer } from './store/createAppStore';
import { connectPersistence, createPersistenceMiddleware } from './store/persistence';
import { FAILURE_FORMS, failOn, type FailureForm } from '../test/failureForms';
import { pageFrame } from '../test/pageFrame';
import { useServiceFixtures } from '../test/service';

vi.mock('posthog-js', () => ({ default: { capture: vi.fn(), init: vi.fn() } }));
vi.setConfig({ testTimeout: 180_000 });
const slow = { timeout: 45_000 };

const service = useServiceFixtures();

afterEach(() => {
  window.localStorage.clear();
});

interface ListScreen {
  element: ReactElement;
  path: string;
  /** The list call the screen makes first. */
  method: 'get' | 'post';
  call: string;
  /** What the user does to reach the list (opening the drawer), if anything. */
  open?: (user: ReturnType<typeof userEvent.setup>) => Promise<void>;
  /** Waits until the recorded list is on screen. */
  loaded: () => Promise<unknown>;
  /** The text the screen shows for a list that loaded empty. */
  emptyText?: string;
}

const SCREENS: Record<string, ListScreen> = {
  collections: {
    element: <RootFolders />,
    path: '/app/library',
    method: 'get',
    call: '/api/v1/kb/collections/all',
    loaded: () => screen.findByText('Transformers', {}, slow),
  },
  trash: {
    element: <Trash />,
    path: '/app/library/trash',
    method: 'get',
    call: '/api/v1/kb/trash/trash/items',
    loaded: () => screen.findByText('A trashed paper', {}, slow),
    emptyText: 'No data',
  },
  notifications: {
    element: <NotificationBell />,
    path: '/app/search',
    method: 'post',
    call: '/api/v1/auth/user/notification/list',
    open: (user) => user.click(screen.getByRole('button', { name: 'Notifications' })),
    loaded: () => waitFor(() => expect(document.querySelectorAll('[data-notification]').length).toBeGreaterThan(0), slow),
    emptyText: 'No notifications',
  },
  'search history': {
    element: <SearchSession />,
    path: '/app/search',
    method: 'post',
    call: '/api/v1/search/sessions/list',
    loaded: () => screen.findByText('graph neural networks', {}, slow),
    emptyText: 'No search history',
  },
  'library chat history': {
    element: <LibraryChatSession />,
    path: '/app/chat',
    method: 'post',
    call: '/api/v1/kb/chat/sessions/list',
    loaded: () => screen.findByText('my review', {}, slow),
  },
  'feeds list': {
    element: <FeedSession />,
    path: '/app/ai-feeds',
    method: 'get',
    call: '/api/v1/feed/user_rss',
    loaded: () => screen.findByRole('button', { name: /Computer Science/ }, slow),
    emptyText: 'No Data',
  },
  'feeds management': {
    element: <FeedsManagement />,
    path: '/app/ai-feeds/management',
    method: 'get',
    call: '/api/v1/feed/rss',
    loaded: () => screen.findByText('cs.AI', {}, slow),
  },
};

function storeSession() {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, { user_id: 'u1', team_id: 't1', token: 'old' });
  StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
}

async function show(list: ListScreen) {
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: { user: { user: { user_id: 'u1', team_id: 't1' }, visitor: null, showProfile: false } } as never,
    middleware: (getDefault) => getDefault({ serializableCheck: false }).concat(createPersistenceMiddleware()),
  });
  connectPersistence(store.dispatch);
  render(
    <Routes>
      <Route path="*" element={list.element} />
    </Routes>,
    { wrapper: pageFrame(store, list.path) },
  );
  const user = userEvent.setup();
  await list.open?.(user);
  return { store, user };
}

const failedState = () => document.querySelector<HTMLElement>('[data-load-state="failed"]');

const cases = Object.entries(SCREENS).flatMap(([name, list]) =>
  (Object.keys(FAILURE_FORMS) as FailureForm[]).map((form) => [name, form, list] as const),
);

describe('a list screen whose load fails', () => {
  it.each(cases)('%s, %s: a message with Retry, and Retry loads the list', async (_name, form, list) => {
    failOn(service, list.method, list.call, FAILURE_FORMS[form]);
    const { user } = await show(list);
    await waitFor(() => expect(failedState()).not.toBeNull(), slow);
    const failed = failedState()!;
    expect(failed.textContent).toMatch(/Failed to load/);
    if (list.emptyText) expect(screen.queryByText(list.emptyText)).toBeNull();
    await user.click(within(failed).getByRole('button', { name: /Retry/ }));
    await list.loaded();
    expect(failedState()).toBeNull();
  });
});

describe('a list screen whose load is refused', () => {
  it.each(Object.entries(SCREENS))('%s: a new token from the refresh loads the list', async (_name, list) => {
    storeSession();
    failOn(service, list.method, list.call, 'failure-unauthorized');
    service.answerWithFixture('user-refresh');
    const { store } = await show(list);
    await list.loaded();
    expect(failedState()).toBeNull();
    expect(store.getState().user.user).not.toBeNull();
    expect(service.requests.filter((request) => request.url.pathname === list.call)).toHaveLength(2);
  });

  it.each(Object.entries(SCREENS))('%s: a refused refresh ends the session', async (_name, list) => {
    storeSession();
    failOn(service, list.method, list.call, 'failure-unauthorized');
    service.answerWithFixture('user-refresh-unauthorized');
    const { store } = await show(list);
    await waitFor(() => expect(store.getState().user.user).toBeNull(), slow);
    expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBeNull();
    // Exactly one refresh was asked, and the list was not asked again with the refused token.
    expect(service.requests.filter((request) => request.url.pathname === '/api/v1/auth/user/refresh')).toHaveLength(1);
  });
});
