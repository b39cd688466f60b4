import i18n from '../../../i18n';

import { configure, act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../../app/store/createAppStore';
import { useServiceFixtures } from '../../../test/service';
import * as signIn from '../../../entities/user/signIn';
import { exampleWindow, roundRobinExamples, type SearchExample } from '../examples';
import { pageLoader } from '../navigation';
import { TYPING_QUIET_MS, typingClock } from '../../../utils/typing';
import { answerWith, DEEP_SESSION as S } from '../../../test/namedFixtures';
import { NewScholarSearch } from './NewScholarSearch';
import { ScholarSearchInput } from './ScholarSearchInput';
import { ScholarSearchPageNew } from './ScholarSearchPageNew';
import { SearchHeaderNew } from './SearchHeaderNew';
import { restoreUserFromVisitor, userActions } from '../../../entities/user';

// Rendering the component kit is slow on a busy machine: generous limits, no speed claims.
configure({ asyncUtilTimeout: 10_000 });

vi.mock('../analytics', () => ({ captureEvent: vi.fn() }));

const service = useServiceFixtures();
let loads: string[] = [];
// Full page loads are recorded for the whole file, so a search that finishes late loads nothing.
pageLoader.load = (address) => void loads.push(address);

beforeEach(() => {
  loads = [];
  answerWith(service, 'search/session/new', 'search-session-new');
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
});
afterEach(() => vi.restoreAllMocks());

function mount(element: JSX.Element, { signedIn = true, visitor = false, path = '/app/search' } = {}) {
  const { store } = createAppStore();
  if (signedIn) store.dispatch(userActions.setUser({ name: 'Ada' }));
  if (visitor) store.dispatch(restoreUserFromVisitor.fulfilled({ visitor_id: 'v-1' } as never, 'test', undefined as never));
  render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="*" element={element} />
        </Routes>
      </MemoryRouter>
    </Provider>,
  );
  return { store, box: screen.getByRole('textbox', { name: 'Search question' }) };
}

const created = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/session/new')).map((r) => JSON.parse(r.body));
const enter = (box: HTMLElement) => fireEvent.keyDown(box, { key: 'Enter' });

describe('the examples footer order', () => {
  it('groups by category in locale order and takes them round robin; "Change" moves the window on', () => {
    const ex = (id: string, cat: string): SearchExample => ({ uuid: id, category_en: cat });
    const list = [ex('B1', 'B'), ex('A1', 'A'), ex('B2', 'B'), ex('A2', 'A'), ex('A3', 'A'), ex('B3', 'B'), ex('A4', 'A')];
    const ordered = roundRobinExamples(list);
    expect(ordered.map((e) => e.uuid)).toEqual(['A1', 'B1', 'A2', 'B2', 'A3', 'B3', 'A4']);
    expect(exampleWindow(ordered, 0, 5).map((e) => e.uuid)).toEqual(['A1', 'B1', 'A2', 'B2', 'A3']);
    expect(exampleWindow(ordered, 5 % 7, 5).map((e) => e.uuid)).toEqual(['B3', 'A4', 'A1', 'B1', 'A2']);
  });
});

describe('the workspace question box', () => {
  it.each([
    ['an empty box searches the placeholder example without "e.g.,"', '', ['Find me papers that study AI4Science in recent 3 years...']],
    ['a box of blanks does nothing', '   ', []],
    ['text goes as typed', ' graph nets ', [' graph nets ']],
  ])('%s', (_name, typed, calls) => {
    const onSearch = vi.fn();
    const { box } = mount(<ScholarSearchInput onSearch={onSearch} />);
    fireEvent.change(box, { target: { value: typed } });
    enter(box);
    expect(onSearch.mock.calls.map((c) => c[0])).toEqual(calls);
  });

  it('ignores Enter with Shift or during a composition, and sends once per second', () => {
    const onSearch = vi.fn();
    const { box } = mount(<ScholarSearchInput onSearch={onSearch} />);
    fireEvent.change(box, { target: { value: 'q' } });
    fireEvent.keyDown(box, { key: 'Enter', shiftKey: true });
    fireEvent.compositionStart(box);
    enter(box);
    expect(onSearch).not.toHaveBeenCalled();
    fireEvent.compositionEnd(box);
    enter(box);
    enter(box);
    expect(onSearch).toHaveBeenCalledTimes(1);
  });

  it('drops a stored kind it cannot restore ("fusion_search")', () => {
    StorageTTL.set(STORAGE_KEYS.SEARCH_CATEGORY, 'fusion_search');
    mount(<ScholarSearchInput onSearch={vi.fn()} />);
    expect(StorageTTL.get(STORAGE_KEYS.SEARCH_CATEGORY)).toBeNull();
    expect(screen.getByRole('radio', { name: 'Deep Search' }).getAttribute('aria-checked')).toBe('true');
  });
});

describe('"/app/search"', () => {
  it('creates a session and loads its page with the question', async () => {
    const collapse = vi.fn();
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.collapseSideBar, collapse);
    const { box } = mount(<NewScholarSearch />);
    fireEvent.change(box, { target: { value: '  graph & nets ' } });
    enter(box);
    await waitFor(() => expect(loads).toEqual([`/app/search/${S}?q=graph%20%26%20nets`]));
    subscription.unsubscribe();
    expect(created()).toEqual([{ category: 'search', title: 'graph & nets' }]);
    expect(collapse).toHaveBeenCalledWith(true);
  });

  it.each([
    ['"/app/search"', () => <NewScholarSearch />, '/app/search'],
    ['"/scholar-search"', () => <ScholarSearchPageNew />, '/scholar-search'],
  ])('%s: pressing Send keeps the focus in the box, so keys still on their way land in it', (_name, page, path) => {
    const { box } = mount(page(), { path });
    box.focus();
    // A press whose default is prevented moves no focus.
    expect(fireEvent.mouseDown(screen.getByRole('button', { name: 'Search' }))).toBe(false);
    expect(document.activeElement).toBe(box);
  });

  it.each([
    ['"/app/search"', () => <NewScholarSearch />, 'Search', '/app/search'],
    ['"/scholar-search"', () => <ScholarSearchPageNew />, 'Search', '/scholar-search'],
  ])('%s: a click while typed keys are still arriving sends the whole question', async (_name, page, button, path) => {
    // The page's clock stands still while the keys arrive, however slowly this machine renders;
    // then it runs on from there.
    const real = typingClock.now;
    let frozen: number | null = real() + 60_000;
    let offset = 0;
    vi.spyOn(typingClock, 'now').mockImplementation(() => frozen ?? real() + offset);
    const { box } = mount(page(), { path });
    const question = 'How do graph attention networks weigh neighbours?';
    fireEvent.input(box, { target: { value: question.slice(0, 18) } });
    fireEvent.click(screen.getByRole('button', { name: button }));
    // The rest of the keys reach the page after the click, one by one.
    for (const end of [24, 36, question.length]) {
      await act(() => new Promise((resolve) => setTimeout(resolve, 40)));
      fireEvent.input(box, { target: { value: question.slice(0, end) } });
    }
    await act(() => new Promise((resolve) => setTimeout(resolve, 40)));
    expect(loads).toEqual([]);
    offset = (frozen ?? 0) - real();
    frozen = null;
    await waitFor(() => expect(loads).toHaveLength(1), { timeout: 10 * TYPING_QUIET_MS });
    expect(created()).toEqual([{ category: 'search', title: question }]);
  });

  it.each([
    ['signed in: loads the feed sources, settings and preset tags', true],
    ['signed out: loads none of them', false],
  ])('%s', async (_name, signedIn) => {
    const { store } = mount(<NewScholarSearch />, { signedIn });
    const feedPaths = ['/aifeed/paper/sources', '/aifeed/user/config', '/search/tags'];
    const asked = () => feedPaths.filter((path) => service.requests.some((r) => r.url.pathname.endsWith(path)));
    if (signedIn) {
      await waitFor(() => expect(store.getState().aiFeeds.isPresetTagsLoaded).toBe(true));
      await waitFor(() => expect(store.getState().aiFeeds.isUserConfigLoaded).toBe(true));
      await waitFor(() => expect(store.getState().aiFeeds.allSubjects).toEqual(['cs', 'bio']));
      expect(store.getState().aiFeeds.presetTags).toEqual(['LLM', 'RAG']);
      expect(asked()).toEqual(feedPaths);
    } else {
      await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
      expect(asked()).toEqual([]);
    }
  });

  it('a visitor is asked to sign in by the registered-account dialog, and only its Sign In starts it', async () => {
    const start = vi.spyOn(signIn, 'signInLogto').mockImplementation(async () => undefined);
    const { box } = mount(<NewScholarSearch />, { signedIn: false, visitor: true });
    fireEvent.change(box, { target: { value: 'q' } });
    enter(box);
    const dialog = await screen.findByRole('dialog');
    expect(dialog.textContent).toContain('Sign in to continue searching');
    expect(dialog.textContent).toContain('This search is available for registered personal accounts. Please sign in or register to continue.');
    expect(start).not.toHaveBeenCalled();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Sign In' }));
    await waitFor(() => expect(start).toHaveBeenCalledTimes(1));
    expect(created()).toEqual([]);
  });

  // A create the service turns away as unauthorized goes through one refresh of the session.
  it.each([
    ['a new token: the create goes once more and the session opens', 'user-refresh', true],
    ['a refused refresh: the session ends and the sign-in dialog asks to sign in again', 'user-refresh-unauthorized', false],
  ])('%s', async (_name, refresh, opens) => {
    StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
    let creates = 0;
    answerWith(service, 'search/session/new', () => (creates++ === 0 ? 'failure-unauthorized' : 'search-session-new'));
    answerWith(service, 'auth/user/refresh', refresh);
    const { box, store } = mount(<NewScholarSearch />);
    store.dispatch(userActions.setUser({ user_id: 'u-42', token: 'old' }));
    fireEvent.change(box, { target: { value: 'graph nets' } });
    enter(box);
    if (opens) {
      await waitFor(() => expect(loads).toEqual([`/app/search/${S}?q=graph%20nets`]));
      expect(created()).toHaveLength(2);
    } else {
      const dialog = await screen.findByRole('dialog');
      expect(dialog.textContent).toContain('Sign in to continue searching');
      expect(store.getState().user.user).toBeNull();
      expect(created()).toHaveLength(1);
      expect(loads).toEqual([]);
      expect(screen.queryByText('Failed to create search session')).toBeNull();
      expect((box as HTMLTextAreaElement).value).toBe('graph nets');
    }
    const refreshes = service.requests.filter((r) => r.url.pathname.endsWith('/auth/user/refresh'));
    expect(refreshes).toHaveLength(1);
  });

  it('signed out: starts sign-in and creates nothing', async () => {
    const start = vi.spyOn(signIn, 'signInLogto').mockImplementation(async () => undefined);
    const { box } = mount(<NewScholarSearch />, { signedIn: false });
    fireEvent.change(box, { target: { value: 'q' } });
    enter(box);
    await waitFor(() => expect(start).toHaveBeenCalledTimes(1));
    expect(created()).toEqual([]);
  });
});

describe('"/scholar-search"', () => {
  beforeEach(() => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
  });

  it('the button checks moderation and a refused text opens the warning without a search', async () => {
    answerWith(service, 'kb/chat/moderation/text', 'moderation-high');
    const { box } = mount(<ScholarSearchPageNew />, { path: '/scholar-search' });
    fireEvent.change(box, { target: { value: 'bad words' } });
    fireEvent.click(screen.getByRole('button', { name: 'Search' }));
    await screen.findByText("Lumaro can't answer. Please rephrase your question and retry.");
    expect(created()).toEqual([]);
  });

  it('Enter skips moderation; two searches within five seconds create one session', async () => {
    const { box } = mount(<ScholarSearchPageNew />, { path: '/scholar-search' });
    fireEvent.change(box, { target: { value: 'graph nets' } });
    enter(box);
    fireEvent.click(screen.getByRole('button', { name: 'Search' }));
    await waitFor(() => expect(loads).toHaveLength(1));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(created()).toEqual([{ category: 'search', title: 'graph nets' }]);
    expect(service.requests.some((r) => r.url.pathname.endsWith('moderation/text'))).toBe(false);
  });

  it('an empty box in English starts the guided example', async () => {
    const { box } = mount(<ScholarSearchPageNew />, { path: '/scholar-search' });
    enter(box);
    await waitFor(() => expect(loads).toHaveLength(1));
    expect(created()).toEqual([{ category: 'onboarding', title: 'Find me papers that study AI4Science in recent 3 years' }]);
    expect(loads[0]).toBe(
      `/app/search/${S}?oq=Find%20me%20papers%20that%20study%20AI4Science%20in%20recent%203%20years&uid=3778ae00-0167-4455-af19-897df9d74237`,
    );
  });

  it('Enter within 10 ms after a composition ended does not search', () => {
    const { box } = mount(<ScholarSearchPageNew />, { path: '/scholar-search' });
    fireEvent.change(box, { target: { value: '图神经网络' } });
    fireEvent.compositionStart(box);
    fireEvent.compositionEnd(box);
    enter(box);
    expect(created()).toEqual([]);
  });
});

describe('the landing header', () => {
  afterEach(() => act(() => void i18n.changeLanguage('en')));

  it.each([
    ['en', false, 'Ada', 'Hi, Ada. Which paper do you want to read today?', 0],
    ['en', true, 'Ada', 'Hi, Ada. Which book or paper do you want to read today?', 2],
    ['en', true, undefined, 'Hi. Which book or paper do you want to read today?', 2],
    ['zh', true, 'Ada', '你好，Ada。今天想读哪篇论文？', 0],
  ])('%s, partner %s, name %s', async (lang, partner, name, title, breaks) => {
    await act(() => i18n.changeLanguage(lang));
    const { store } = createAppStore();
    if (name) store.dispatch(userActions.setUser({ name }));
    const { container } = render(
      <Provider store={store}>
        <SearchHeaderNew isPartnerSearch={partner} />
      </Provider>,
    );
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(title);
    const subtitle = container.querySelector('.tsr-search-subtitle');
    expect(subtitle !== null).toBe(partner);
    // Line breaks become elements; no other markup comes out of the text resource.
    expect(subtitle?.querySelectorAll('br').length ?? 0).toBe(breaks);
    expect(subtitle?.querySelectorAll(':not(br)').length ?? 0).toBe(0);
    if (subtitle) expect(subtitle.textContent).not.toMatch(/[<>]/);
  });

  it('the partner landing hands a typed question to its own handler and creates no session', async () => {
    const onSearch = vi.fn();
    const { box } = mount(<ScholarSearchPageNew isPartnerSearch theme="light" onSearch={onSearch} />, { path: '/app/partner-search' });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Hi, Ada. Which book or paper do you want to read today?');
    fireEvent.change(box, { target: { value: '  ancient architecture ' } });
    enter(box);
    await waitFor(() => expect(onSearch).toHaveBeenCalledWith('ancient architecture'));
    expect(created()).toEqual([]);
    expect(loads).toEqual([]);
  });
});
