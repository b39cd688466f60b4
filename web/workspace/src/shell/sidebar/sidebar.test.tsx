import '../testing/polyfills';

import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import i18n from '../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { registeredUser, renderShell, setInnerWidth } from '../../test/renderShell';
import { shownHistorySlots, contentAreaKind } from './historySlots';
import { LanguageSelect } from './LanguageSelect';
import { MORE_KEY, sanitizeMenuItem, selectedMenuKey, type MenuEntry } from './menu';
import { cleanPathOf } from './useCleanPath';
import { HEARTBEAT_RETRY_MS, useHeartbeat } from './useHeartbeat';
import { fixtureByName, restBody, type ServiceFixture } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { WebSideBar } from './WebSideBar';
import { REFRESH_FORMS } from '../../test/failureForms';

// A token with the given expiry (seconds since the epoch), or without `exp`.
const jwt = (exp?: number) => `h.${btoa(JSON.stringify(exp === undefined ? { sub: 'u' } : { exp })).replace(/=+$/, '')}.s`;

afterEach(() => {
  removeDesktopGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
  void i18n.changeLanguage('en');
});

describe('sanitizeMenuItem', () => {
  const leaf = (key: string, visible?: boolean): MenuEntry => ({ key, label: key, visible });
  it.each<[string, MenuEntry | null | undefined, unknown]>([
    ['missing entry', undefined, null],
    ['hidden entry', leaf('/a', false), null],
    ['entry without visible counts as visible', leaf('/a'), { key: '/a', label: '/a' }],
    ['visible entry loses the field', leaf('/a', true), { key: '/a', label: '/a' }],
    ['group keeps its visible children', { key: MORE_KEY, children: [leaf('/x', false), leaf('/y', true)] }, { key: MORE_KEY, children: [{ key: '/y', label: '/y' }] }],
    ['group with no visible child', { key: MORE_KEY, children: [leaf('/x', false)] }, null],
  ])('%s', (_name, entry, expected) => expect(sanitizeMenuItem(entry)).toEqual(expected));
});

describe('selected entry, history slot and page area by path', () => {
  it.each([
    ['/app/search', undefined, '/app/search', ['search'], null],
    ['/app/search/5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90', '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90', '/app/search', ['search'], null],
    ['/app/scholar-qa/abc', 'abc', '/app/scholar-qa', ['libraryChat'], null],
    ['/app/chat', undefined, '/app/chat', ['libraryChat'], null],
    ['/app/library/12', undefined, '/app/library', [], 'library'],
    ['/app/library/survey/3', undefined, '/app/library', ['librarySurvey'], null],
    ['/app/survey/3/x', undefined, '/app/survey/3/x', ['survey'], null],
    ['/app/agents/idea-discovery', undefined, '/app/agent', ['inspiration'], null],
    ['/app/agent-share/7', undefined, '/app/agent', ['inspiration'], null],
    ['/app/projects/9', undefined, '/app/projects', [], 'projects'],
    ['/app/ai-feeds/', undefined, '/app/ai-feeds', [], 'feeds'],
    ['/feeds', undefined, '/feeds', [], null],
  ])('%s', (pathname, uuid, key, slots, area) => {
    const { cleanPath } = cleanPathOf(pathname, uuid);
    expect(selectedMenuKey(cleanPath)).toBe(key);
    expect(shownHistorySlots(cleanPath)).toEqual(slots);
    expect(contentAreaKind(cleanPath)).toBe(area);
  });
});

describe('WebSideBar', () => {
  beforeEach(() => setInnerWidth(1280));

  const collapsedNow = () => document.querySelector('.web-sidebar')?.getAttribute('data-collapsed') === 'true';

  it('shows exactly the three entries of the desktop brand, selected by path', () => {
    renderShell(<WebSideBar />, { path: '/app/search/5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90', route: '/app/search/:uuid' });
    const items = Array.from(document.querySelectorAll('.ant-menu-item')).map((item) => item.textContent);
    expect(items).toEqual(['Zudiver Oduzav', 'Agent', 'My Library']);
    expect(document.querySelector('.ant-menu-item-selected')?.textContent).toBe('Zudiver Oduzav');
    expect(document.querySelector('[data-history-slot="search"]')).not.toBeNull();
  });

  it('places "Trash" on library pages for a registered user, not on the review pages', () => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: jwt() });
    const { unmount } = renderShell(<WebSideBar />, { path: '/app/library', state: registeredUser() });
    expect(screen.getByText('Trash')).toBeInTheDocument();
    unmount();
    renderShell(<WebSideBar />, { path: '/app/library/survey/2', state: registeredUser() });
    expect(screen.queryByText('Trash')).toBeNull();
    expect(document.querySelector('[data-history-slot="librarySurvey"]')).not.toBeNull();
  });

  it('collapse keys: automatic until the user chooses, the choice wins across a reload', () => {
    const first = renderShell(<WebSideBar />, { path: '/app/search' });
    act(() => getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true));
    expect(collapsedNow()).toBe(true);
    expect(StorageTTL.get(STORAGE_KEYS.SIDEBAR_COLLAPSED)).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Expand sidebar' }));
    expect(collapsedNow()).toBe(false);
    expect(StorageTTL.get(STORAGE_KEYS.SIDEBAR_COLLAPSED_CUSTOM)).toBe(false);
    act(() => getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true));
    expect(collapsedNow()).toBe(false);
    first.unmount();
    // A reload: a fresh mount reads the stored keys.
    renderShell(<WebSideBar />, { path: '/app/search' });
    expect(collapsedNow()).toBe(false);
    act(() => getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true));
    expect(collapsedNow()).toBe(false);
  });

  it('starts collapsed from the automatic key; collapsed hides the page area and turns slots into clock buttons', () => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: jwt() });
    StorageTTL.set(STORAGE_KEYS.SIDEBAR_COLLAPSED, true);
    renderShell(<WebSideBar />, { path: '/app/library', state: registeredUser() });
    expect(collapsedNow()).toBe(true);
    expect(screen.queryByText('Trash')).toBeNull();
    expect(document.querySelector('.sidebar-content-area')).toBeNull();
  });

  it('an agent entry goes to open_tab in the desktop and falls back to a new window when it fails', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { openAgentTab } = await import('./openAgentTab');
    const { invoke } = installFakeBridge(() => {
      throw new Error('No available preallocated tabs on Windows');
    });
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await openAgentTab('/agents/kestrin');
    expect(invoke).toHaveBeenCalledWith('open_tab', { url: '/agents/kestrin' });
    expect(open).toHaveBeenCalledWith('/agents/kestrin', '_blank');
    removeDesktopGlobals();
    open.mockClear();
    await openAgentTab('/agents/literature-matrix');
    expect(open).toHaveBeenCalledWith('/agents/literature-matrix', '_blank');
  });
});

describe('LanguageSelect', () => {
  it('"CN" stores "zh" and sets no cookie; a press outside closes the list', async () => {
    renderShell(<LanguageSelect collapsed={false} />);
    fireEvent.click(screen.getByRole('button', { name: 'Language' }));
    fireEvent.click(screen.getByRole('option', { name: 'CN' }));
    await waitFor(() => expect(i18n.language).toBe('zh'));
    expect(StorageTTL.get(STORAGE_KEYS.LANG)).toBe('zh');
    expect(document.cookie).not.toContain('tsr_lang');
    fireEvent.click(screen.getByRole('button', { name: '语言' }));
    expect(screen.getByRole('listbox')).toBeInTheDocument();
    fireEvent.pointerDown(document.body, { pointerType: 'mouse' });
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  // The picker folds on a press anywhere else, whatever pressed; a press on its own list does not.
  it.each<[string, () => void, boolean]>([
    ['a finger elsewhere', () => fireEvent.pointerDown(document.body, { pointerType: 'touch' }), false],
    ['a pen elsewhere', () => fireEvent.pointerDown(document.body, { pointerType: 'pen' }), false],
    ['a touch without pointer events', () => fireEvent.touchStart(document.body), false],
    ['a finger on its list', () => fireEvent.pointerDown(screen.getByRole('option', { name: 'EN' }), { pointerType: 'touch' }), true],
  ])('%s', (_case, press, staysOpen) => {
    renderShell(<LanguageSelect collapsed={false} />);
    fireEvent.click(screen.getByRole('button', { name: 'Language' }));
    press();
    expect(screen.queryByRole('listbox') !== null).toBe(staysOpen);
  });

  it('shows nothing while collapsed', () => {
    const { container } = renderShell(<LanguageSelect collapsed />);
    expect(container).toBeEmptyDOMElement();
  });
});

describe('useHeartbeat', () => {
  function Watch() {
    useHeartbeat();
    return null;
  }
  const now = Date.UTC(2026, 0, 1) / 1000;
  const signedIn = (data: Record<string, unknown> | null, refresh = false) => {
    if (data) StorageTTL.set(STORAGE_KEYS.USER_DATA, data);
    if (refresh) StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
  };
  const clears = (actions: string[]) => actions.filter((type) => type === 'user/clearUser').length;
  const refreshes = (actions: string[]) => actions.filter((type) => type === 'user/refreshToken/pending').length;
  // Lets the refresh's answer (a resolved fetch) reach the watch.
  const settle = () => act(async () => {
    for (let i = 0; i < 20; i += 1) await Promise.resolve();
  });
  const answer = (name: string) => {
    const fixture = fixtureByName(name) as ServiceFixture & { status?: number; statusText?: string };
    const { text, type } = restBody(fixture as Parameters<typeof restBody>[0]);
    return new Response(text, { status: fixture.status ?? 200, statusText: fixture.statusText ?? '', headers: { 'Content-Type': type } });
  };
  let fetchMock: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] });
    vi.setSystemTime(now * 1000);
    fetchMock = vi.fn(() => Promise.reject(new TypeError('Failed to fetch')));
    vi.stubGlobal('fetch', fetchMock);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    document.cookie = 'token=; expires=Thu, 01 Jan 1970 00:00:00 GMT; path=/';
  });

  it.each<[string, Record<string, unknown> | null, string | null, number]>([
    ['valid token', { token: jwt(now + 60) }, null, 0],
    ['expired token, no refresh token to try', { token: jwt(now - 1) }, null, 1],
    ['token exactly at its expiry, no refresh token', { token: jwt(now) }, null, 1],
    ['no user data', null, null, 1],
    ['no token in the record, valid cookie token', { user_id: 'u' }, jwt(now + 60), 0],
    ['no token anywhere, no refresh token', { user_id: 'u' }, null, 1],
    ['token without exp counts as valid', { token: jwt() }, null, 0],
  ])('%s: clears at mount %i time(s)', async (_name, data, cookie, expected) => {
    signedIn(data);
    if (cookie) document.cookie = `token=${cookie}; path=/`;
    const { actions } = renderShell(<Watch />);
    await settle();
    expect(clears(actions)).toBe(expected);
    if (expected) expect(actions).toContain('user/restoreFromVisitor/pending');
    expect(fetchMock.mock.calls.some(([url]) => String(url).endsWith('/auth/user/refresh'))).toBe(false);
  });

  it('a visitor with nothing stored keeps its sign-in: the watch restores it without clearing it first', async () => {
    StorageTTL.set(STORAGE_KEYS.VISITOR, { visitor_id: 'v-1', api_key: 'k' });
    const visitor = { user: { user: null, visitor: { visitor_id: 'v-1', api_key: 'k' }, showProfile: false } };
    const { actions, store } = renderShell(<Watch />, { state: visitor });
    await settle();
    expect(clears(actions)).toBe(0);
    expect(actions).toContain('user/restoreFromVisitor/fulfilled');
    expect(store.getState().user.visitor).toMatchObject({ visitor_id: 'v-1' });
  });

  // An expired ID token is refreshed; only a refusal ends the session.
  it.each<[string, () => Promise<Response>, boolean]>([
    ['the service unreachable', () => Promise.reject(new TypeError('Failed to fetch')), true],
    ...REFRESH_FORMS.filter(([, fixture]) => fixture !== null).map(
      ([form, fixture, refused]) => [`a ${form} answer`, () => Promise.resolve(answer(fixture!)), !refused] as [string, () => Promise<Response>, boolean],
    ),
  ])('expired token, refresh meets %s: session kept %s', async (_name, reply, kept) => {
    const stored = { token: jwt(now - 60), user_id: 'u-42', team_id: 't-1' };
    signedIn(stored, true);
    fetchMock.mockImplementation(reply);
    const { actions } = renderShell(<Watch />, { state: registeredUser(stored) });
    await settle();
    expect(refreshes(actions)).toBe(1);
    expect(clears(actions) === 0).toBe(kept);
    // A refused session's end is recorded once, for the notice that tells the user.
    expect(actions.filter((type) => type === 'user/sessionEnded')).toHaveLength(kept ? 0 : 1);
    if (kept) {
      expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toMatchObject({ user_id: 'u-42' });
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBe('rt-1');
      expect(actions).not.toContain('user/restoreFromVisitor/pending');
    } else {
      expect(StorageTTL.get(STORAGE_KEYS.USER_DATA)).toBeNull();
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBeNull();
      expect(actions).toContain('user/restoreFromVisitor/pending');
    }
  });

  it('offline keeps the session and asks again later; once the service answers the fresh token is kept', async () => {
    signedIn({ token: jwt(now - 60), user_id: 'u-42', team_id: 't-1' }, true);
    const { actions } = renderShell(<Watch />);
    await settle();
    expect(refreshes(actions)).toBe(1);
    // Within the retry pause the watch goes on without asking the service again.
    act(() => vi.advanceTimersByTime(HEARTBEAT_RETRY_MS - 5_000));
    await settle();
    expect(refreshes(actions)).toBe(1);
    fetchMock.mockImplementation(() => Promise.resolve(answer('user-refresh')));
    act(() => vi.advanceTimersByTime(10_000));
    await settle();
    expect(refreshes(actions)).toBe(2);
    expect(clears(actions)).toBe(0);
    const fresh = (fixtureByName('user-refresh') as unknown as { body: { data: { id_token: string } } }).body.data.id_token;
    expect(StorageTTL.get<{ token: string }>(STORAGE_KEYS.USER_DATA)?.token).toBe(fresh);
  });

  it('checks every 5 s while valid, stops after the session ended, and stops on unmount', async () => {
    signedIn({ token: jwt(now + 12) });
    const { actions, unmount } = renderShell(<Watch />);
    act(() => vi.advanceTimersByTime(10_000));
    expect(clears(actions)).toBe(0);
    act(() => vi.advanceTimersByTime(5_000));
    await settle();
    expect(clears(actions)).toBe(1);
    act(() => vi.advanceTimersByTime(60_000));
    await settle();
    expect(clears(actions)).toBe(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a sign-in answered after the failed first check is not cleared', async () => {
    const { actions } = renderShell(<Watch />);
    await settle();
    expect(clears(actions)).toBe(1);
    signedIn({ token: jwt(now - 100) });
    act(() => vi.advanceTimersByTime(30_000));
    await settle();
    expect(clears(actions)).toBe(1);
  });
});
