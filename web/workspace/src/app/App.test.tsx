import { render, screen, waitFor } from '@testing-library/react';
import { http } from 'msw';
import { Provider } from 'react-redux';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import '../shell/testing/polyfills';
import { createAppStore } from './store/createAppStore';
import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../test/service';
import { AppContent, AppWithRedirectCheck } from './App';
import { resetAppInitializationForTests } from './hooks/useAppInitialization';
import { decideRouteRedirect, resolveLegacyRouteRedirect } from './routeRedirect';
import { AppRoute, filterSearchRoutesByAllowlist, librayRoutes, routes } from './routes';

const service = useServiceFixtures();
const SIGNED_IN_TOKEN = (fixtureByName('user-refresh') as { body: { data: { id_token: string } } }).body.data.id_token;

// The table is checked for which screen and layout each address reaches, so the screens themselves
// stand in as named placeholders.
const { placeholderModule } = vi.hoisted(() => ({
  placeholderModule: async (names: string[]) => {
    const { createElement } = await import('react');
    const shown = (name: string) => name;
    return Object.fromEntries(names.map((name) => [name, () => createElement('div', { 'data-screen': shown(name) }, shown(name))]));
  },
}));
vi.mock('../components/NotFound', () => placeholderModule(['NotFoundPage', 'NotFound']));
vi.mock('../features/search/views/NewScholarSearch', () => placeholderModule(['NewScholarSearch']));
vi.mock('../features/searchSession/views/SearchSessionPage', () => placeholderModule(['SearchSessionPage']));
vi.mock('../features/search/views/ScholarSearchPageNew', () => placeholderModule(['ScholarSearchPageNew']));
vi.mock('../features/trash/views/Trash', () => placeholderModule(['Trash']));
vi.mock('../features/reader/views/FileViewer', () => placeholderModule(['FileViewer', 'FileViewerParser']));
vi.mock('../features/feeds/views/Feeds', () => placeholderModule(['Feeds']));

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
  window.history.replaceState(null, '', '/');
});

describe('legacy and old addresses', () => {
  it.each([
    ['/app/ai-feeds', '?x=1', '/app/search?x=1'],
    ['/app/ai-feeds/', '', '/app/search'],
    ['/app/ai-feeds/management', '', undefined],
    ['/app/inspiration', '?a=b', '/app/agent?a=b'],
    ['/app/inspiration/42/', '', '/app/agent/42'],
    ['/', '', undefined],
  ])('resolveLegacyRouteRedirect(%s%s)', (pathname, search, target) => {
    expect(resolveLegacyRouteRedirect({ pathname, search })).toBe(target);
  });

  it.each([
    // path, query, signed in, language, target, renders
    ['/app/ai-feeds', '?x=1', false, 'en', '/app/search?x=1', false],
    ['/en/scholar-search', '', true, 'en', '/app/search', false],
    ['/zh/scholar-search/', '?q=a', true, 'en', '/app/search?q=a', false],
    ['/en/scholar-search', '?f=nav', true, 'en', undefined, true],
    ['/en/scholar-search', '', false, 'en', undefined, true],
    ['/scholar-search', '?q=x', false, 'en', '/en/scholar-search?q=x', true],
    ['/scholar-search/shared/abc', '', false, 'zh', '/app/shared/abc', false],
    ['/search/', '', false, 'en', '/app/search', false],
    ['/tools/kestrin', '?a=1', false, 'en', '/agents/kestrin?a=1', false],
    ['/search/shared/abc/', '', false, 'en', '/app/shared/abc', false],
    ['/app/library', '', true, 'en', undefined, true],
  ])('%s%s (signed in %s, language %s)', (pathname, search, signedIn, language, target, shouldRender) => {
    expect(decideRouteRedirect({ pathname, search, signedIn, language })).toEqual(
      target === undefined ? { shouldRender } : { target, shouldRender },
    );
  });

  it('with the redirect switched off everything renders', () => {
    expect(decideRouteRedirect({ pathname: '/app/ai-feeds', search: '', signedIn: false, language: 'en', enableRedirect: false })).toEqual({
      shouldRender: true,
    });
  });
});

describe('route table', () => {
  it('the desktop brand keeps every route; another allowlist drops the search routes outside it', () => {
    expect(routes[0].children!.map((r) => r.path)).toContain('/app/search/:uuid/:slug');
    expect(routes[routes.length - 1].path).toBe('*');
    const filtered = filterSearchRoutesByAllowlist(routes, ['/app/search/:uuid']);
    expect(filtered[0].children!.map((r) => r.path).filter((p) => p!.startsWith('/app/search'))).toEqual(['/app/search/:uuid']);
    expect(librayRoutes.map((r) => r.path)).toEqual([
      '/app/library',
      '/app/library/:libraryId',
      '/app/library/metadata/:fileId',
      '/app/library/survey',
      '/app/library/survey/:uuid',
      '/app/library/trash',
    ]);
    expect(AppRoute.ScholarQAContent).toBe(AppRoute.ScholarQA);
  });

  // Each screen's module loads when its route first renders: the screen shows once it arrived.
  const renderAt = (entry: string) => {
    const { store } = createAppStore();
    render(
      <Provider store={store}>
        <MemoryRouter initialEntries={[entry]}>
          <AppContent />
        </MemoryRouter>
      </Provider>,
    );
  };
  const screenAt = async (entry: string) => {
    renderAt(entry);
    const shown = await waitFor(() => {
      const element = document.querySelector('[data-screen]');
      expect(element).toBeTruthy();
      return element!;
    }, { timeout: 20_000 });
    return shown.getAttribute('data-screen');
  };

  it.each([
    ['/home', 'NotFoundPage', false],
    ['/app/scholar-qa/7', 'ScholarAnswer', true],
    ['/app/search', 'NewScholarSearch', true],
    ['/app/search/u-1/slug', 'SearchSessionPage', true],
    ['/app/library/trash', 'Trash', true],
    ['/app/library/files/f-1', 'FileViewer', false],
    ['/scholar-search', 'ScholarSearchPageNew', false],
    ['/app/shared/u-1', 'SharedSearchPage', false],
    ['/app/ai-feeds', 'Feeds', true],
  ])('%s renders %s (inside the sidebar layout: %s)', async (entry, name, inSidebar) => {
    expect(await screenAt(entry)).toBe(name);
    expect(!!document.querySelector('.main-layout-outlet [data-screen]')).toBe(inSidebar);
  });

  it('the canonical link is the page origin followed by the path', () => {
    renderAt('/app/library');
    expect(document.getElementById('canonical-link')?.getAttribute('href')).toBe(`${window.location.origin}/app/library`);
  });

  it.each([
    ['removed before the start: it is made again', false],
    ['present: it is the one updated', true],
  ])('the canonical link %s', (_name, present) => {
    document.head.querySelectorAll('link[rel="canonical"], #canonical-link').forEach((element) => element.remove());
    if (present) document.head.insertAdjacentHTML('beforeend', '<link rel="canonical" id="canonical-link" href="https://old.example.test" />');
    renderAt('/app/library');
    const links = document.head.querySelectorAll('link[rel="canonical"]');
    expect(links).toHaveLength(1);
    expect(links[0].id).toBe('canonical-link');
    expect(links[0].getAttribute('href')).toBe(`${window.location.origin}/app/library`);
  });
});

describe('root', () => {
  it('renders the routed screen after the start; a visitor start sends only the visitor request', async () => {
    resetAppInitializationForTests();
    window.history.replaceState(null, '', '/app/search');
    const { store } = createAppStore();
    render(
      <Provider store={store}>
        <AppWithRedirectCheck />
      </Provider>,
    );
    await waitFor(() => expect(document.querySelector('[data-screen="NewScholarSearch"]')).not.toBeNull());
    expect(screen.getByText('Sign In')).toBeTruthy();
    expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toBeNull();
    // The screens take their messages and dialogs from the kit's app context (App.useApp).
    expect(document.querySelector('.ant-app [data-screen="NewScholarSearch"]')).not.toBeNull();
  });

  it("keeps the document's own frame until its first screen is there, and removes it with that screen", async () => {
    resetAppInitializationForTests();
    window.history.replaceState(null, '', '/app/search');
    document.documentElement.classList.add('boot-app', 'boot-collapsed');
    document.body.insertAdjacentHTML('afterbegin', '<div id="boot-frame" aria-hidden="true"></div>');
    const { store } = createAppStore();
    render(
      <Provider store={store}>
        <AppWithRedirectCheck />
      </Provider>,
    );
    expect(document.getElementById('boot-frame')).not.toBeNull();
    await waitFor(() => expect(document.querySelector('[data-screen="NewScholarSearch"]')).not.toBeNull());
    // Gone in the same commit as the screen, before any frame could show both.
    expect(document.getElementById('boot-frame')).toBeNull();
    expect([...document.documentElement.classList].filter((name) => name.startsWith('boot-'))).toEqual([]);
  });

  it('a stored session whose refresh is not answered keeps the frame up, then shows the screen signed in', async () => {
    resetAppInitializationForTests();
    window.history.replaceState(null, '', '/app/search');
    document.body.insertAdjacentHTML('afterbegin', '<div id="boot-frame" aria-hidden="true"></div>');
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: SIGNED_IN_TOKEN, user_id: 'u-42', team_id: 't-1', name: 'Ada' });
    StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
    let answer: (response: Response) => void = () => undefined;
    service.server.use(http.post(`${SERVICE_BASE}/api/v1/auth/user/refresh`, () => new Promise<Response>((resolve) => (answer = resolve))));
    const { store } = createAppStore();
    render(
      <Provider store={store}>
        <AppWithRedirectCheck />
      </Provider>,
    );
    // At once, before any answer: the document's frame, no screen.
    expect(document.getElementById('boot-frame')).not.toBeNull();
    expect(document.querySelector('[data-screen]')).toBeNull();
    // After the start's bounded wait the screen shows, signed in with the stored session.
    await waitFor(() => expect(document.querySelector('[data-screen="NewScholarSearch"]')).not.toBeNull());
    expect(document.getElementById('boot-frame')).toBeNull();
    expect(store.getState().user.user).toMatchObject({ user_id: 'u-42' });
    expect(screen.queryByText('Sign In')).toBeNull();
    answer(fixtureResponse(fixtureByName('user-refresh')));
  });
});
