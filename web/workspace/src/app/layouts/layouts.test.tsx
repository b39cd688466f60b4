import '../../shell/testing/polyfills';

import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { message } from 'antd';
import { Route, Routes } from 'react-router-dom';

import { httpClient } from '../../api';
import { useNetworkErrorHandler } from '../../components/useNetworkErrorHandler';
import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import * as signIn from '../../entities/user/signIn';
import i18n from '../../i18n';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { failOn } from '../../test/failureForms';
import { useServiceFixtures } from '../../test/service';
import { answerWith, registeredUser, renderShell, setInnerWidth } from '../../test/renderShell';
import { AUTH_OVERLAY_ID, AuthButtons, LoginLayout, removeAuthOverlay } from '../../entities/user';
import { NarrowRecentDrawer, drawerWidthFor } from './NarrowRecentDrawer';
import { resolveCreateNavigationTarget, type CreateNavigationFlags } from './resolveCreateNavigationTarget';
import { SideBarLayout } from './SideBarLayout';

const none: CreateNavigationFlags = {
  isAppChat: false,
  isScholarQA: false,
  isSearch: false,
  isLibrary: false,
  isSearchEnabled: false,
  isLibraryEnabled: false,
  isScholarQAEnabled: false,
};

afterEach(() => {
  removeAuthOverlay();
  removeDesktopGlobals();
  vi.restoreAllMocks();
  void i18n.changeLanguage('en');
});

describe('resolveCreateNavigationTarget', () => {
  it.each<[string, Partial<CreateNavigationFlags>, string | null]>([
    ['every flag false', {}, null],
    ['search page, search disabled, library enabled', { isSearch: true, isLibraryEnabled: true }, '/app/library'],
    ['search page, all enabled', { isSearch: true, isSearchEnabled: true, isLibraryEnabled: true, isScholarQAEnabled: true }, '/app/search'],
    ['chat page, scholar Q&A disabled: library before search', { isAppChat: true, isSearchEnabled: true, isLibraryEnabled: true }, '/app/library'],
    ['scholar Q&A page, only search enabled', { isScholarQA: true, isSearchEnabled: true }, '/app/search'],
    ['chat page, all enabled', { isAppChat: true, isSearchEnabled: true, isLibraryEnabled: true, isScholarQAEnabled: true }, '/app/scholar-qa'],
    ['library page takes no part: library first', { isLibrary: true, isSearchEnabled: true, isLibraryEnabled: true, isScholarQAEnabled: true }, '/app/library'],
    ['elsewhere, library disabled: scholar Q&A before search', { isSearchEnabled: true, isScholarQAEnabled: true }, '/app/scholar-qa'],
  ])('%s', (_name, flags, expected) => {
    expect(resolveCreateNavigationTarget({ ...none, ...flags })).toBe(expected);
  });
});

describe('drawer width', () => {
  it.each([
    [1000, 260],
    [300, 246],
    [768, 260],
    [200, 164],
  ])('drawer at inner width %i is %i px', (width, drawer) => expect(drawerWidthFor(width)).toBe(drawer));
});

describe('SideBarLayout frame by width', () => {
  it.each([
    ['/app/search', 768, 'header'],
    ['/app/search', 769, 'sidebar'],
    ['/app/library', 768, 'nothing'],
    ['/app/library/trash', 700, 'nothing'],
    ['/app/library', 1280, 'sidebar'],
  ])('%s at %i px shows %s', (path, width, shown) => {
    setInnerWidth(width);
    const { container } = renderShell(<SideBarLayout />, { path });
    expect(!!container.querySelector('.web-sidebar')).toBe(shown === 'sidebar');
    expect(!!container.querySelector('header.tab-bar-container')).toBe(shown === 'header');
  });

  it('puts the desktop brand theme on the body and removes it on unmount', () => {
    setInnerWidth(1280);
    const { unmount } = renderShell(<SideBarLayout />);
    expect(document.body.classList.contains('corvane-search-theme')).toBe(true);
    unmount();
    expect(document.body.classList.contains('corvane-search-theme')).toBe(false);
  });

  it('opens the drawer on "open-mobile-recent"', async () => {
    setInnerWidth(600);
    renderShell(<SideBarLayout />, { path: '/app/search' });
    expect(document.querySelector('.mobile-recent-drawer .ant-drawer-content')).toBeNull();
    act(() => {
      window.dispatchEvent(new CustomEvent('open-mobile-recent'));
    });
    await waitFor(() => expect(document.querySelector('.mobile-recent-drawer .ant-drawer-content')).not.toBeNull());
  });
});

// The page beside the sidebar scrolls inside the frame; a key that would scroll nothing where it was
// pressed moves the focus to that page, so the browser's own key scrolling moves it.
describe('keys that scroll the page', () => {
  function Page() {
    return <input aria-label="Field in the page" />;
  }
  const setUp = () => {
    setInnerWidth(1280);
    renderShell(
      <Routes>
        <Route path="/app" element={<SideBarLayout />}>
          <Route path="library" element={<Page />} />
        </Route>
      </Routes>,
      { path: '/app/library' },
    );
    return document.querySelector('.main-layout-outlet') as HTMLElement;
  };
  const sidebarEntry = () => screen.getByRole('menuitem', { name: /My Library/ });

  it.each<[string, () => Element, string, Partial<KeyboardEventInit>, boolean]>([
    ['nothing focused, Page Down: the page', () => document.body, 'PageDown', {}, true],
    ['nothing focused, End: the page', () => document.body, 'End', {}, true],
    ['nothing focused, Space: the page', () => document.body, ' ', {}, true],
    ['nothing focused, Ctrl+End: left alone', () => document.body, 'End', { ctrlKey: true }, false],
    ['nothing focused, a letter: left alone', () => document.body, 'a', {}, false],
    ['a sidebar entry, Page Down: the page', sidebarEntry, 'PageDown', {}, true],
    ['a sidebar entry, Arrow Down: the menu\'s own', sidebarEntry, 'ArrowDown', {}, false],
    ['a field in the page, End: the field\'s own', () => screen.getByRole('textbox', { name: 'Field in the page' }), 'End', {}, false],
  ])('%s', (_name, target, key, modifiers, moved) => {
    const outlet = setUp();
    fireEvent.keyDown(target(), { key, ...modifiers });
    expect(document.activeElement === outlet).toBe(moved);
  });

  it('a key a control used for itself stays with it', () => {
    const outlet = setUp();
    const entry = sidebarEntry();
    entry.addEventListener('keydown', (event) => event.preventDefault());
    fireEvent.keyDown(entry, { key: 'PageDown' });
    expect(document.activeElement).not.toBe(outlet);
  });
});

describe('failed requests under the layout', () => {
  const layoutService = useServiceFixtures();
  // The request client's failures reach the user through the layout's own message holder.
  it.each<[string, string, string | null]>([
    ['library-items-server-error', 'error', 'Server error: Internal Server Error (500)'],
    ['library-items-forbidden', 'warning', 'You do not have permission to access this resource.'],
    ['library-items-no-permission', 'error', 'You do not have permission to access this resource.'],
    ['library-items-rate-limited', 'warning', 'You have reached your usage limit. Please try again later.'],
    ['library-items-unprocessable', 'error', 'Request error: Unprocessable Entity (422)'],
    ['library-items-bad-gateway', 'error', 'Bad Gateway'],
    ['library-items-status-401', '', null],
  ])('%s shows %s %s', async (fixture, kind, text) => {
    setInnerWidth(1280);
    layoutService.answerWithFixture(fixture);
    renderShell(<SideBarLayout />, { path: '/app/library' });
    await expect(httpClient.get('kb/libraries/items')).rejects.toThrow();
    if (text === null) {
      await new Promise((resolve) => setTimeout(resolve, 50));
      expect(document.querySelector('.ant-message-notice')).toBeNull();
      return;
    }
    await waitFor(() => expect(document.querySelector(`.ant-message-${kind}`)?.textContent).toBe(text));
    expect(document.querySelectorAll('.ant-message-notice')).toHaveLength(1);
  });

  it('a screen inside that mounts its own handler does not double the notice', async () => {
    setInnerWidth(1280);
    layoutService.answerWithFixture('library-items-server-error');
    function Inner() {
      const [api, holder] = message.useMessage();
      useNetworkErrorHandler(api);
      return <div className="inner-screen">{holder}</div>;
    }
    renderShell(
      <Routes>
        <Route path="/app" element={<SideBarLayout />}>
          <Route path="library" element={<Inner />} />
        </Route>
      </Routes>,
      { path: '/app/library' },
    );
    await expect(httpClient.get('kb/libraries/items')).rejects.toThrow();
    await waitFor(() => expect(document.querySelector('.ant-message-error')?.textContent).toBe('Server error: Internal Server Error (500)'));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(document.querySelectorAll('.ant-message-notice')).toHaveLength(1);
  });
});

describe('sign-in prompts', () => {
  it.each([
    ['/app/library', undefined, 'Sign in to Create Your Own Library.'],
    ['/app/chat/abc', undefined, 'Sign in to Chat with Your Own Library'],
    ['/app/survey/3/x', undefined, 'Sign in to start generating a survey based on search results'],
    ['/app/projects', undefined, 'Sign In'],
    ['/app/survey/3/x', 'Your own words', 'Your own words'],
  ])('LoginLayout on %s with text %s', (path, text, prompt) => {
    renderShell(<LoginLayout text={text} />, { path });
    expect(screen.getByText(prompt, { selector: '.login-layout__prompt' })).toBeInTheDocument();
  });

  it('shows the Chinese prompt', async () => {
    await i18n.changeLanguage('zh');
    renderShell(<LoginLayout />, { path: '/app/library' });
    expect(screen.getByText('请先登录以创建分类')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: '登录' })).toBeInTheDocument();
  });

  it.each([
    ['Sign In', true],
    ['Sign Up', false],
  ])('"%s": covers the page and forgets the last query: %s', async (label, covers) => {
    const signInSpy = vi.spyOn(signIn, 'signInLogto').mockResolvedValue();
    // Sign-up runs for real up to the provider's page, so nothing on its way may drop the query.
    const signUpSpy = vi.spyOn(signIn, 'signUpLogto');
    const opened = vi.spyOn(window, 'open').mockReturnValue(null);
    StorageTTL.set(STORAGE_KEYS.LAST_SEARCH, 'graph neural networks');
    renderShell(<AuthButtons />);
    fireEvent.click(screen.getByRole('button', { name: label }));
    await waitFor(() => expect((covers ? signInSpy : signUpSpy)).toHaveBeenCalledTimes(1));
    expect((covers ? signUpSpy : signInSpy)).not.toHaveBeenCalled();
    if (!covers) await waitFor(() => expect(String(opened.mock.calls[0]?.[0])).toContain('first_screen=register'));
    expect(!!document.getElementById(AUTH_OVERLAY_ID)).toBe(covers);
    expect(StorageTTL.get(STORAGE_KEYS.LAST_SEARCH)).toBe(covers ? null : 'graph neural networks');
  });

  it('a collapsed pair is not shown', () => {
    const { container } = renderShell(<AuthButtons collapsed />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe('the sign-in overlay ends in the desktop, stays in a browser', () => {
  beforeEach(() => vi.spyOn(signIn, 'signInLogto').mockResolvedValue());

  const start = async () => {
    renderShell(<AuthButtons />);
    fireEvent.click(screen.getByRole('button', { name: 'Sign In' }));
    await waitFor(() => expect(document.getElementById(AUTH_OVERLAY_ID)).not.toBeNull());
    await waitFor(() => expect(signIn.signInLogto).toHaveBeenCalled());
  };

  it('browser: no Cancel, focus changes nothing', async () => {
    await start();
    act(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    expect(screen.getByText('Redirecting you to the sign-in page, please wait...')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
  });

  it('desktop: Cancel removes it', async () => {
    window.isTessarkaDesktop = true;
    await start();
    fireEvent.click(await screen.findByRole('button', { name: 'Cancel' }));
    expect(document.getElementById(AUTH_OVERLAY_ID)).toBeNull();
  });

  it('desktop: the first focus after a blur removes it; a second sign-in shows one cover only', async () => {
    window.isTessarkaDesktop = true;
    vi.spyOn(document, 'hasFocus').mockReturnValue(true);
    await start();
    await screen.findByRole('button', { name: 'Cancel' });
    act(() => {
      window.dispatchEvent(new Event('focus'));
    });
    expect(document.getElementById(AUTH_OVERLAY_ID)).not.toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Sign In' }));
    await waitFor(() => expect(signIn.signInLogto).toHaveBeenCalledTimes(2));
    expect(document.querySelectorAll(`#${AUTH_OVERLAY_ID}`)).toHaveLength(1);
    act(() => {
      window.dispatchEvent(new Event('blur'));
      window.dispatchEvent(new Event('focus'));
    });
    expect(document.getElementById(AUTH_OVERLAY_ID)).toBeNull();
  });
});

describe('recent sessions in the drawer', () => {
  const service = useServiceFixtures();
  const { requests } = service;
  const SEARCH_CURRENT = '6a1d3b9f-4c2e-4d7f-8b80-3e9c2f5d7b01';
  const CHAT_CURRENT = '8c3f5d1b-6e40-4f91-8da2-50be4b7f9d23';
  const state = () => ({
    ...registeredUser(),
    session: {
      chat_session_id: CHAT_CURRENT,
      search_session_id: SEARCH_CURRENT,
      pdf_session_id: null,
      shared_session_id: null,
      chatSession: null,
      chatStatus: 'idle' as const,
      searchSessions: null,
      searchStatus: 'idle' as const,
    },
  });
  const rows = () => Array.from(document.querySelectorAll('[data-session-row]')).map((row) => row.textContent);

  beforeEach(() => {
    setInnerWidth(600);
    answerWith(service, 'post', 'search/sessions/list', 'shell-search-sessions');
    answerWith(service, 'post', 'kb/chat/sessions/list', 'shell-chat-sessions');
  });

  it.each([
    ['/app/search', ['graph neural networks', 'Unnamed Search'], SEARCH_CURRENT, 'search/sessions/list', ['search', 'quick_search', 'onboarding', 'survey', 'fusion_search']],
    ['/app/scholar-qa', ['lit review chat'], CHAT_CURRENT, 'kb/chat/sessions/list', ['chat']],
  ])('on %s loads and lists named rows, leaves out "unnamedConversation", marks the current', async (path, labels, current, listPath, category) => {
    renderShell(<NarrowRecentDrawer open onClose={() => undefined} />, { path, state: state() as never });
    await waitFor(() => expect(rows()).toEqual(labels));
    expect(document.querySelector('.mobile-drawer-row.is-current')?.getAttribute('data-session-row')).toBe(current);
    const request = requests.find((entry) => entry.url.pathname.endsWith(listPath))!;
    expect(JSON.parse(request.body)).toMatchObject({ team_id: '', category, page_size: 2000 });
  });

  it('a list of only unnamed sessions shows no rows and no empty state', async () => {
    answerWith(service, 'post', 'search/sessions/list', 'shell-search-sessions-unnamed-only');
    const { store } = renderShell(<NarrowRecentDrawer open onClose={() => undefined} />, { path: '/app/search', state: state() as never });
    await waitFor(() => expect(store.getState().session.searchStatus).toBe('success'));
    expect(rows()).toEqual([]);
    expect(screen.queryByText('No search history')).toBeNull();
  });

  it('an empty list shows the empty state in the language of the page', async () => {
    await i18n.changeLanguage('zh');
    answerWith(service, 'post', 'search/sessions/list', 'shell-search-sessions-empty');
    renderShell(<NarrowRecentDrawer open onClose={() => undefined} />, { path: '/app/search', state: state() as never });
    expect(await screen.findByText('暂无搜索记录')).toBeInTheDocument();
    expect(screen.getByText('搜索历史')).toBeInTheDocument();
  });

  it.each([
    ['/app/search', 'search/sessions/list', 'No search history', 'graph neural networks'],
    ['/app/scholar-qa', 'kb/chat/sessions/list', 'No chat history', 'lit review chat'],
  ])('on %s a failed list says "Failed to load" with Retry, never the empty text; Retry lists the rows', async (path, listPath, emptyText, row) => {
    failOn(service, 'post', `/api/v1/${listPath}`, 'failure-server-error');
    renderShell(<NarrowRecentDrawer open onClose={() => undefined} />, { path, state: state() as never });
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('Failed to load');
    expect(screen.queryByText(emptyText)).toBeNull();
    fireEvent.click(within(alert).getByRole('button', { name: /Retry/ }));
    expect(await screen.findByText(row)).toBeInTheDocument();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('windows a list of 2,000 sessions', async () => {
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(600);
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(240);
    answerWith(service, 'post', 'search/sessions/list', 'shell-search-sessions-2000');
    const { store } = renderShell(<NarrowRecentDrawer open onClose={() => undefined} />, { path: '/app/search', state: state() as never });
    await waitFor(() => expect(store.getState().session.searchSessions).toHaveLength(2000));
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().length).toBeLessThan(60);
  });

  it('the create button is disabled for nobody and absent on the feeds pages', () => {
    const { unmount } = renderShell(<NarrowRecentDrawer open onClose={() => undefined} />, { path: '/app/search' });
    expect(screen.getByRole('button', { name: /New\s*Zudiver Oduzav/ })).toBeDisabled();
    unmount();
    renderShell(<NarrowRecentDrawer open onClose={() => undefined} />, { path: '/app/ai-feeds' });
    expect(screen.queryByRole('button', { name: /New/ })).toBeNull();
  });

  it('choosing a row sets the session, navigates and closes', async () => {
    const onClose = vi.fn();
    const { store } = renderShell(<NarrowRecentDrawer open onClose={onClose} />, { path: '/app/search', state: state() as never });
    fireEvent.click(await screen.findByText('graph neural networks'));
    expect(store.getState().session.search_session_id).toBe('5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90');
    expect(onClose).toHaveBeenCalled();
  });
});
