import i18n from '../../i18n';

import { configure, act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Provider } from 'react-redux';
import { MemoryRouter, Route, Routes } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { FAILURE_FORMS, failOn, type FailureForm } from '../../test/failureForms';
import { useServiceFixtures } from '../../test/service';
import { uuidToBase62 } from '../../utils/sessionId';
import { useLocationSync } from '../search';
import { answerWith, QUICK_SESSION as Q } from '../../test/namedFixtures';
import { fetchSessions, sessionActions } from '../../entities/session';
import { safeHref } from './links';
import {
  applyQuickSearchFulfilled,
  createQuickSearchInitialState,
  type QuickResult,
} from '../../entities/quickSearch';
import { QuickMain } from './views/QuickMain';
import { userActions } from '../../entities/user';

// Rendering the component kit is slow on a busy machine: generous limits, no speed claims.
configure({ asyncUtilTimeout: 10_000 });

const service = useServiceFixtures();

beforeEach(() => {
  answerWith(service, 'search/sessions/list', 'search-sessions-list');
  answerWith(service, 'search/quick-search', (body) => (body.page === 1 ? 'quick-search-page-1' : 'quick-search-page-2'));
  answerWith(service, 'search/quick-search/vote', 'quick-search-vote');
  answerWith(service, 'trace/track', 'trace-track');
});
afterEach(() => vi.restoreAllMocks());

describe('merging pages', () => {
  const r = (id?: string): QuickResult => (id ? { result_id: id } : { title: 'no id' });
  it.each([
    ['repeats are dropped, first kept', [r('a'), r('b')], [r('b'), r('c')], ['a', 'b', 'c']],
    ['results without id are never dropped', [r(), r('a')], [r(), r('a')], [undefined, 'a', undefined]],
  ])('%s', (_name, first, second, ids) => {
    const state = createQuickSearchInitialState();
    applyQuickSearchFulfilled(state, { session_id: 's' }, { organic_results: first, related_searches: [{ link: 'x' }] });
    applyQuickSearchFulfilled(state, { session_id: 's' }, { organic_results: second, related_searches: [{ link: 'x' }, {}] });
    expect(state.searchSession!.s.organicResults.map((x) => x.result_id)).toEqual(ids);
    expect(state.searchSession!.s.relatedSearches).toEqual([{ link: 'x' }, {}]);
    expect(state.searchSession!.s.page).toEqual({ page: 1, page_size: 20 });
    applyQuickSearchFulfilled(state, {}, { organic_results: [r('z')] });
    expect(Object.keys(state.searchSession!)).toEqual(['s']);
  });

  it.each([
    ['https://a.org/x', 'https://a.org/x'],
    ['javascript:alert(1)', '#'],
    ['data:text/html,x', '#'],
    ['/relative', '#'],
    [undefined, '#'],
  ])('link %s -> %s', (link, href) => expect(safeHref(link)).toBe(href));
});

function mount(routeId: string) {
  const { store } = createAppStore();
  store.dispatch(userActions.setUser({ name: 'Ada' }));
  function Page() {
    useLocationSync();
    return <QuickMain />;
  }
  render(
    <Provider store={store}>
      <MemoryRouter initialEntries={[`/app/search/${routeId}`]}>
        <Routes>
          <Route path="/app/search/:uuid" element={<Page />} />
        </Routes>
      </MemoryRouter>
    </Provider>,
  );
  store.dispatch(sessionActions.setSearchSessionId(routeId));
  void store.dispatch(fetchSessions({ category: ['quick_search'] }));
  return store;
}

const pages = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/quick-search')).map((r) => JSON.parse(r.body));
const votes = () => service.requests.filter((r) => r.url.pathname.endsWith('/quick-search/vote')).map((r) => JSON.parse(r.body));
const item = (title: string) => screen.getByRole('link', { name: title }).closest('article') as HTMLElement;
const TITLE_1 = 'Interpretable circuits in transformers, part 1';

// jsdom has no IntersectionObserver: this one reports the list's end on demand.
let reachEnd = () => undefined as void;
beforeEach(() => {
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      constructor(private readonly callback: (entries: Array<{ isIntersecting: boolean }>) => void) {}
      observe() {
        reachEnd = () => this.callback([{ isIntersecting: true }]);
      }
      disconnect() {}
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

describe('the result list', () => {
  it.each([
    ['the full id', Q],
    ['the short id of the address', uuidToBase62(Q)],
  ])('with %s: pages until the answer runs short, every page under the decoded id', async (_name, routeId) => {
    const store = mount(routeId);
    await screen.findByRole('link', { name: TITLE_1 });
    expect(document.querySelectorAll('article')).toHaveLength(20);
    // The end of the list comes into view (jsdom has no layout: the observer says so).
    act(() => reachEnd());
    await waitFor(() => expect(document.querySelectorAll('article')).toHaveLength(35));
    await screen.findByText('No more data');
    expect(pages().map((p) => [p.session_id, p.query, p.page, p.page_size])).toEqual([
      [Q, 'Mechanistic Interpretability', 1, 20],
      [Q, 'Mechanistic Interpretability', 2, 20],
    ]);
    expect(store.getState().quickSearch.searchSession![Q].page).toEqual({ page: 2, page_size: 20 });
  });

  it('after a failed page, reaching the end again asks again', async () => {
    let refused = 0;
    answerWith(service, 'search/quick-search', (body) => {
      if (body.page === 1) return 'quick-search-page-1';
      refused += 1;
      return refused === 1 ? 'quick-search-refused' : 'quick-search-page-2';
    });
    mount(Q);
    await screen.findByRole('link', { name: TITLE_1 });
    act(() => reachEnd());
    await waitFor(() => expect(refused).toBe(1));
    // The failed page changes nothing: the first page stays, and the loader goes.
    await waitFor(() => expect(screen.queryByText('Loading...')).toBeNull());
    expect(document.querySelectorAll('article')).toHaveLength(20);
    act(() => reachEnd());
    await waitFor(() => expect(document.querySelectorAll('article')).toHaveLength(35));
    expect(pages().map((p) => p.page)).toEqual([1, 2, 2]);
  });

  it.each(Object.keys(FAILURE_FORMS) as FailureForm[])(
    'a first page that fails (%s) says so with Retry instead of loading for ever; Retry lists the results',
    async (form) => {
      failOn(service, 'post', '/api/v1/search/quick-search', FAILURE_FORMS[form]);
      mount(Q);
      const alert = await screen.findByRole('alert');
      expect(alert.textContent).toContain('Failed to load');
      expect(document.querySelector('.ant-skeleton')).toBeNull();
      fireEvent.click(within(alert).getByRole('button', { name: /Retry/ }));
      await screen.findByRole('link', { name: TITLE_1 });
      expect(screen.queryByRole('alert')).toBeNull();
      expect(pages().map((p) => p.page)).toEqual([1, 1]);
    },
  );

  it('an unsafe link goes nowhere and service text stays text', async () => {
    mount(Q);
    const link = await screen.findByRole('link', { name: '<b>Unsafe</b> link result' });
    expect(link.getAttribute('href')).toBe('#');
    expect(link.querySelector('b')).toBeNull();
    expect(link.getAttribute('rel')).toBe('noopener noreferrer');
  });

  it('like toggles; dislike needs the confirmation and cancelling sends nothing', async () => {
    mount(Q);
    await screen.findByRole('link', { name: TITLE_1 });
    const row = within(item(TITLE_1));
    fireEvent.click(row.getByRole('button', { name: 'Like' }));
    expect(row.getByRole('button', { name: 'Like' }).getAttribute('aria-pressed')).toBe('true');
    const liked = within(item('Interpretable circuits in transformers, part 5'));
    fireEvent.click(liked.getByRole('button', { name: 'Like' }));
    expect(liked.getByRole('button', { name: 'Like' }).getAttribute('aria-pressed')).toBe('false');
    fireEvent.click(row.getByRole('button', { name: 'Dislike' }));
    // The same confirmation as the verified papers' dislike.
    const asked = await screen.findByRole('dialog');
    expect(asked.textContent).toContain(i18n.t('search.searchInputTool.issueReportDescriptionSingle'));
    fireEvent.click(within(asked).getByRole('button', { name: 'Think Again' }));
    await waitFor(() => expect(votes()).toHaveLength(2));
    expect(votes()).toEqual([
      { attr: 'vote', serp_id: 'q-1', session_id: Q, vote: 1 },
      { attr: 'vote', serp_id: 'q-5', session_id: Q, vote: 0 },
    ]);
    fireEvent.click(row.getByRole('button', { name: 'Dislike' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'I Agree' }));
    await waitFor(() => expect(votes()).toHaveLength(3));
    expect(votes()[2].vote).toBe(-1);
    expect(row.getByRole('button', { name: 'Dislike' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('a vote the service refuses returns to its previous value', async () => {
    answerWith(service, 'search/quick-search/vote', 'quick-search-vote-failed');
    mount(Q);
    await screen.findByRole('link', { name: TITLE_1 });
    const row = within(item(TITLE_1));
    fireEvent.click(row.getByRole('button', { name: 'Like' }));
    expect(row.getByRole('button', { name: 'Like' }).getAttribute('aria-pressed')).toBe('true');
    await waitFor(() => expect(row.getByRole('button', { name: 'Like' }).getAttribute('aria-pressed')).toBe('false'));
  });

  it.each([
    ['a PDF is offered as an address', 'Interpretable circuits in transformers, part 2', { type: 'url', url: 'https://papers.example.org/q-2.pdf', content: null }, { pdf_url: 'https://papers.example.org/q-2.pdf' }],
    ['anything else as its snippet', TITLE_1, { type: 'text', url: null, content: 'We study mechanistic interpretability of model 1.' }, {}],
  ])('%s', async (_name, title, expected, extraMeta) => {
    mount(Q);
    await screen.findByRole('link', { name: TITLE_1 });
    const opened = vi.fn();
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.openMoveLibsModal, opened);
    fireEvent.click(within(item(title)).getByRole('button', { name: 'Add to Library' }));
    subscription.unsubscribe();
    expect(opened).toHaveBeenCalledWith(
      expect.objectContaining({
        ...expected,
        source: 'quick_search',
        metadata: expect.objectContaining({ uuid: Q, moveType: 'quick', ...extraMeta }),
      }),
    );
  });
});
