// The sign-in prompts as a visitor meets them on the real pages: the landing page's header entries
// and the registered-account dialog of the session page.
import '../../shell/testing/polyfills';

import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Route, Routes } from 'react-router-dom';

import { answerWith, DEEP_SESSION } from '../../test/namedFixtures';
import { SearchSessionPage } from '../../features/searchSession/views/SearchSessionPage';
import { ScholarSearchPageNew } from '../../features/search/views/ScholarSearchPageNew';
import { AUTH_OVERLAY_ID, removeAuthOverlay, restoreUserFromVisitor } from '../../entities/user';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { renderPage } from '../../test/renderPage';
import { useServiceFixtures } from '../../test/service';
import { MainLayout } from './MainLayout';
import { SideBarLayout } from './SideBarLayout';

vi.setConfig({ testTimeout: 60_000 });

const service = useServiceFixtures();
const slow = { timeout: 15_000 };

let opened: string[] = [];
beforeEach(() => {
  window.localStorage.clear();
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  // Outside the desktop a provider page opens in this window.
  opened = [];
  vi.spyOn(window, 'open').mockImplementation((address) => {
    opened.push(String(address));
    return null;
  });
});
afterEach(() => {
  removeAuthOverlay();
  vi.restoreAllMocks();
});

const becomeVisitor = (store: ReturnType<typeof renderPage>['store']) =>
  act(() => {
    store.dispatch(restoreUserFromVisitor.fulfilled({ visitor_id: 'v-1', api_key: 'k' } as never, 'test', undefined as never));
  });

describe('the landing page header', () => {
  it('"Sign Up" keeps the typed search and covers nothing; "Sign In" covers the page and forgets it', async () => {
    const { store } = renderPage(
      <Routes>
        <Route path="/scholar-search" element={<MainLayout asLandingPage />}>
          <Route index element={<ScholarSearchPageNew />} />
        </Route>
      </Routes>,
      { path: '/scholar-search' },
    );
    becomeVisitor(store);
    fireEvent.change(screen.getByRole('textbox', { name: 'Search question' }), { target: { value: 'graph neural networks' } });
    expect(StorageTTL.get(STORAGE_KEYS.LAST_SEARCH)).toBe('graph neural networks');
    const header = document.querySelector('header.tab-bar-container') as HTMLElement;

    fireEvent.click(within(header).getByRole('button', { name: 'Sign Up' }));
    await waitFor(() => expect(opened).toHaveLength(1));
    const signUp = new URL(opened[0], 'https://id.example.test');
    expect(signUp.pathname).toMatch(/oidc\/auth$/);
    expect(signUp.searchParams.get('first_screen')).toBe('register');
    expect(document.getElementById(AUTH_OVERLAY_ID)).toBeNull();
    expect(StorageTTL.get(STORAGE_KEYS.LAST_SEARCH)).toBe('graph neural networks');

    fireEvent.click(within(header).getByRole('button', { name: 'Sign In' }));
    await waitFor(() => expect(opened).toHaveLength(2));
    expect(new URL(opened[1], 'https://id.example.test').searchParams.get('first_screen')).toBeNull();
    expect(document.getElementById(AUTH_OVERLAY_ID)).not.toBeNull();
    expect(StorageTTL.get(STORAGE_KEYS.LAST_SEARCH)).toBeNull();
  });
});

describe('the session page', () => {
  // A visitor on a deep-search session page asks a new question; resolves with the dialog it opens.
  async function askAsVisitor() {
    answerWith(service, 'search/history', 'search-history');
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    answerWith(service, 'search/exa/columns', 'search-exa-columns');
    const { store } = renderPage(
      <Routes>
        <Route element={<SideBarLayout />}>
          <Route path="search/:uuid" element={<SearchSessionPage />} />
        </Route>
      </Routes>,
      { path: `/app/search/${DEEP_SESSION}`, route: '/app/*' },
    );
    becomeVisitor(store);
    const box = await screen.findByRole('textbox', { name: 'Search question' }, slow);
    fireEvent.change(box, { target: { value: 'attention for graphs' } });
    fireEvent.keyDown(box, { key: 'Enter' });
    return screen.findByRole('dialog', {}, slow);
  }

  it('a visitor asking a new question is told by the dialog why an account is needed; its Sign In starts sign-in', async () => {
    const dialog = await askAsVisitor();
    expect(dialog.textContent).toContain('Sign in to continue searching');
    expect(dialog.textContent).toContain('This search is available for registered personal accounts. Please sign in or register to continue.');
    expect(opened).toEqual([]);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Sign In' }));
    // The page is covered while it hands over to the sign-in page.
    expect(document.getElementById(AUTH_OVERLAY_ID)?.textContent).toContain('Redirecting you to the sign-in page, please wait...');
    await waitFor(() => expect(opened.filter((address) => address.includes('oidc/auth'))).toHaveLength(1));
    expect(service.requests.filter((r) => r.url.pathname.endsWith('/search/session/new'))).toHaveLength(0);
  });

  it('Cancel closes the dialog and starts nothing', async () => {
    const dialog = await askAsVisitor();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull(), slow);
    expect(opened).toEqual([]);
    expect(document.getElementById(AUTH_OVERLAY_ID)).toBeNull();
    expect(service.requests.filter((r) => r.url.pathname.endsWith('/search/session/new'))).toHaveLength(0);
  });
});
