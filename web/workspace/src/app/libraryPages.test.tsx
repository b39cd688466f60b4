// The library's pages as the user meets them, in the real route table, layout and sidebar against
// the recorded service: where the review pages lead when their reviews go, and the way to the
// navigation from the pages of a narrow window that shows no header.
import '../shell/testing/polyfills';

import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { App as AntApp } from 'antd';
import { I18nextProvider } from 'react-i18next';
import { Provider } from 'react-redux';
import { MemoryRouter, useLocation } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import i18n from '../i18n';
import { makeStore, registeredUser, setInnerWidth } from '../test/renderShell';
import { pickFixture } from '../test/pickFixture';
import { useServiceFixtures } from '../test/service';
import { AppContent } from './App';

const service = useServiceFixtures();
const REVIEW = 'f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23';

vi.setConfig({ testTimeout: 120_000 });
const slow = { timeout: 45_000 };

const wide = window.innerWidth;
afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
  setInnerWidth(wide);
});

function Location() {
  const { pathname } = useLocation();
  return <output data-testid="location">{pathname}</output>;
}

function renderApp(path: string) {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: 'x' });
  const store = makeStore(registeredUser({ user_id: 'u1' }));
  render(
    <Provider store={store}>
      <I18nextProvider i18n={i18n}>
        <AntApp>
          <MemoryRouter initialEntries={[path]}>
            <AppContent />
            <Location />
          </MemoryRouter>
        </AntApp>
      </I18nextProvider>
    </Provider>,
  );
}

const location = () => screen.getByTestId('location').textContent;
// Any request for the items of a collection named "survey" means the library took the path for one.
const surveyCollectionRequests = () => service.requests.filter((request) => request.url.pathname.includes('/collections/survey'));

/** Waits for the search entry screen and checks that no library screen is there instead. */
async function expectSearchEntry() {
  await waitFor(() => expect(location()).toBe('/app/search'), slow);
  await waitFor(() => expect(document.querySelector('.main-layout-outlet .tsr-new-search')).not.toBeNull(), slow);
  expect(document.querySelector('.tsr-my-library')).toBeNull();
  expect(surveyCollectionRequests()).toEqual([]);
}

describe('the library review pages', () => {
  it('deleting the open review from the sidebar lands on the search entry', async () => {
    pickFixture(service, 'library-survey-sessions');
    pickFixture(service, 'library-survey-session-delete');
    renderApp(`/app/library/survey/${REVIEW}`);
    const slot = await waitFor(() => {
      const found = document.querySelector('[data-history-slot="librarySurvey"]') as HTMLElement | null;
      expect(found).not.toBeNull();
      return found as HTMLElement;
    }, slow);
    const row = (await within(slot).findByText('GNN review', {}, slow)).closest('li') as HTMLElement;
    fireEvent.click(within(row).getByRole('button', { name: 'Session actions' }));
    fireEvent.click(await screen.findByRole('menuitem', { name: /Delete/ }, slow));
    const dialog = await screen.findByRole('dialog', {}, slow);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await expectSearchEntry();
  });

  it('clearing all reviews from the sidebar lands on the search entry', async () => {
    pickFixture(service, 'library-survey-sessions');
    renderApp(`/app/library/survey/${REVIEW}`);
    const slot = await waitFor(() => {
      const found = document.querySelector('[data-history-slot="librarySurvey"]') as HTMLElement | null;
      expect(found).not.toBeNull();
      return found as HTMLElement;
    }, slow);
    await within(slot).findByText('GNN review', {}, slow);
    fireEvent.click(within(slot).getByRole('button', { name: 'Clear All' }));
    const dialog = await screen.findByRole('dialog', {}, slow);
    pickFixture(service, 'library-survey-sessions-cleared');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await expectSearchEntry();
  });

  it('the review path without a review opens the library, not a collection', async () => {
    renderApp('/app/library/survey');
    await waitFor(() => expect(location()).toBe('/app/library'), slow);
    expect(await screen.findByRole('heading', { name: 'My Library' }, slow)).toBeTruthy();
    expect(surveyCollectionRequests()).toEqual([]);
  });
});

describe('the library\'s pages in a narrow window', () => {
  it.each([
    ['Trash', '/app/library/trash'],
    ['a library review', `/app/library/survey/${REVIEW}`],
  ])('%s has the way to the navigation', async (_name, path) => {
    pickFixture(service, 'library-survey-sessions');
    setInnerWidth(700);
    renderApp(path);
    // No header on the library's pages: the page's own button opens the drawer.
    expect(document.querySelector('header.tab-bar-container')).toBeNull();
    fireEvent.click(await screen.findByRole('button', { name: 'Open navigation' }, slow));
    const drawer = await waitFor(() => {
      const found = document.querySelector('.mobile-recent-drawer .ant-drawer-content') as HTMLElement | null;
      expect(found).not.toBeNull();
      return found as HTMLElement;
    }, slow);
    fireEvent.click(within(drawer).getByRole('button', { name: 'My Library' }));
    await waitFor(() => expect(location()).toBe('/app/library'), slow);
  });
});
