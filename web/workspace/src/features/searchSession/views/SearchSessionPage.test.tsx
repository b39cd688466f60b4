// The session page as its user meets it: the real page and its real children, answered from the
// recorded service fixtures.
import '../../../shell/testing/polyfills';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { http } from 'msw';
import i18n from '../../../i18n';
import { chatActions } from '../../../entities/chat';
import { quickSearchActions } from '../../../entities/quickSearch';
import { SERVICE_BASE, useServiceFixtures } from '../../../test/service';
import { answerWith, DEEP_SESSION } from '../../../test/namedFixtures';
import { askOnSessionPage, openSessionPage } from './sessionPageTest';
import { setInnerWidth } from '../../../test/renderShell';

const service = useServiceFixtures();
const slow = { timeout: 15_000 };

const requestsTo = (suffix: string) => service.requests.filter((r) => r.url.pathname.endsWith(suffix));
const bodiesTo = (suffix: string) => requestsTo(suffix).map((r) => JSON.parse(r.body || 'null') as Record<string, unknown>);

const openSession = (history = 'search-history') => openSessionPage(service, history);

// The status of a round: the result list's block head, or the line above the table.
const ROUND_HEAD = '.tsr-verifier-round__head';
const ROUND_INTERRUPTED = '.tsr-verifier-round__interrupted';

const tableRow = (title: string) => {
  const link = screen.getByText(title, { selector: 'a.tsr-table-title' });
  return link.closest('.ant-table-row, tr') as HTMLElement;
};

describe('session page, table view', () => {
  beforeEach(() => window.localStorage.clear());

  it('shows each paper with its match level, counts the perfect ones for "AI Survey", and fills cells once the run ended', async () => {
    const view = openSession();
    await screen.findByText('Verify paper ver-1', { selector: 'a.tsr-table-title' }, slow);
    expect(view.store.getState().quickSearch.searchLayout).toBe('table');
    expect(within(tableRow('Verify paper ver-1')).getByText('Perfect')).toBeTruthy();
    expect(view.store.getState().chat.verifyCount).toBe(1);
    expect(screen.getByRole('button', { name: 'AI Survey' })).toBeEnabled();
    await waitFor(() => expect(bodiesTo('/search/exa/batch')).toHaveLength(1), slow);
  });

  it('row checkboxes select papers for the toolbar, and the toolbar selection shows in the table', async () => {
    const view = openSession();
    await screen.findByText('Verify paper ver-1', { selector: 'a.tsr-table-title' }, slow);
    const rowBox = () => within(tableRow('Verify paper ver-1')).getByRole('checkbox', { name: 'Select paper' }) as HTMLInputElement;
    fireEvent.click(rowBox());
    expect(view.store.getState().quickSearch.selectedSearchResults).toEqual(['ver-1']);
    expect(await screen.findByText('1 selected')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Add to Library' })).toBeTruthy();
    expect(rowBox().checked).toBe(true);
    // One paper passes the filters: the toolbar's box and the table's header box both show it all chosen.
    const header = () => screen.getByRole('checkbox', { name: 'Select all papers' }) as HTMLInputElement;
    expect((screen.getByRole('checkbox', { name: 'Select all' }) as HTMLInputElement).checked).toBe(true);
    expect(header().checked).toBe(true);
    fireEvent.click(header());
    expect(view.store.getState().quickSearch.selectedSearchResults).toEqual([]);
    expect(rowBox().checked).toBe(false);
    // The toolbar's select-all reaches the table's rows.
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select all' }));
    await waitFor(() => expect(rowBox().checked).toBe(true));
  });

  it('asks for no cells and offers no "Search More" while the run goes on', async () => {
    openSession('search-history-running');
    await screen.findByText('Verify paper ver-1', { selector: 'a.tsr-table-title' }, slow);
    await waitFor(() => expect(document.querySelector('[data-column="method"]')).toBeTruthy());
    expect(document.querySelectorAll('.tsr-table-dots').length).toBeGreaterThan(0);
    scrollTableDown();
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(screen.queryByRole('button', { name: 'Search More' })).toBeNull();
    expect(requestsTo('/search/exa/batch')).toHaveLength(0);
  });

  it('"Search More" shows when the table scrolls down after the run and asks for the next page', async () => {
    answerWith(service, 'search/completions', 'search-no-done');
    openSession();
    await screen.findByText('Verify paper ver-1', { selector: 'a.tsr-table-title' }, slow);
    await waitFor(() => expect(document.querySelector('.ant-table-body, .ant-table-tbody-virtual-holder')).toBeTruthy());
    scrollTableDown();
    fireEvent.click(await screen.findByRole('button', { name: 'Search More' }, slow));
    await waitFor(() => expect(requestsTo('/search/completions')).toHaveLength(1), slow);
    expect(bodiesTo('/search/completions')[0]).toMatchObject({
      message: 'graph neural networks for molecules',
      last_run_id: 'root-1',
      offset: 20,
      'x-billing': 'continue',
    });
  });
});

function scrollTableDown() {
  const body = document.querySelector<HTMLElement>('.ant-table-body, .ant-table-tbody-virtual-holder');
  if (!body) throw new Error('no table body');
  // jsdom does not scroll: the body reports the position a scroll down would give it.
  let top = 40;
  Object.defineProperty(body, 'scrollTop', {
    configurable: true,
    get: () => top,
    set: (value: number) => {
      top = value;
    },
  });
  fireEvent.scroll(body);
}

describe('session page, toolbar filter', () => {
  beforeEach(() => window.localStorage.clear());

  const badgeOf = (option: string) => {
    const label = screen.getByText(option, { selector: '.ant-checkbox-label, .ant-checkbox-wrapper span' }).closest('label') as HTMLElement;
    return label.querySelector('.ant-scroll-number')?.getAttribute('title');
  };

  it('counts perfect, partial, criteria and years over every round of the session', async () => {
    const view = openSession('search-history-two-rounds');
    act(() => {
      view.store.dispatch(quickSearchActions.setSearchLayout('list'));
    });
    await screen.findByText('Verify paper ver-4', {}, slow);
    fireEvent.click(screen.getByRole('button', { name: 'Filter' }));
    await screen.findByText('Relevance');
    expect([badgeOf('Perfect'), badgeOf('Partial')]).toEqual(['2', '1']);
    expect(badgeOf('Uses graph neural networks')).toBe('3');
    // Years newest first, each counted over both rounds.
    expect([badgeOf('2024'), badgeOf('2023')]).toEqual(['1', '2']);
  });

  it("each round's block counts its own round's steps, the earlier round's too", async () => {
    const view = openSession('search-history-two-rounds');
    act(() => {
      view.store.dispatch(quickSearchActions.setSearchLayout('list'));
    });
    await screen.findByText('Verify paper ver-4', {}, slow);
    const stats = [...document.querySelectorAll('.tsr-verifier-round__stats')].map((block) => block.textContent);
    expect(stats).toHaveLength(2);
    for (const text of stats) expect(text).toMatch(/^Searched 7Verfied 7Tokens \d+$/);
  });
});

describe('session page, sending', () => {
  beforeEach(() => window.localStorage.clear());

  it('pressing Send keeps the focus in the box, so keys still on their way land in it', async () => {
    openSession();
    const box = await screen.findByRole('textbox', { name: 'Search question' }, slow);
    fireEvent.change(box, { target: { value: 'How do graph' } });
    box.focus();
    // A press whose default is prevented moves no focus.
    expect(fireEvent.mouseDown(screen.getByRole('button', { name: 'Send' }))).toBe(false);
    expect(document.activeElement).toBe(box);
  });
});

describe('session page, history', () => {
  beforeEach(() => window.localStorage.clear());

  it.each([
    ['lists of records', 'search-history'],
    ['groups holding their records in "events"', 'search-history-events'],
  ])('opening a session asks for its history once and shows it (%s)', async (_form, fixture) => {
    const view = openSession(fixture);
    act(() => {
      view.store.dispatch(quickSearchActions.setSearchLayout('list'));
    });
    await screen.findByText('Verify paper ver-1', {}, slow);
    // The page's later requests have gone out too: no second history request follows them.
    await waitFor(() => expect(requestsTo('/search/sessions/list').length).toBeGreaterThan(0));
    expect(bodiesTo('/search/history')).toEqual([{ session_id: DEEP_SESSION, page: 1, page_size: 1 }]);
  });
});

describe('session page, narrow window', () => {
  // The narrow header's tools are a module of their own that the page loads on first render. On a
  // busy machine its first transform alone can outlast the waits below, so it is loaded here, and
  // the waits time only what the page does.
  beforeAll(() => import('../../../shell/header/NarrowSearchTools'), 120_000);
  beforeEach(() => {
    window.localStorage.clear();
    setInnerWidth(700);
  });
  afterEach(() => setInnerWidth(1024));

  it("the header's tools ask for more results and report the session's run once it ended", async () => {
    answerWith(service, 'search/completions', 'search-no-done');
    answerWith(service, 'search/issue/report', 'search-issue-report');
    openSession();
    await screen.findByText('Verify paper ver-1', {}, slow);
    const openTools = () =>
      fireEvent.click(within(document.querySelector<HTMLElement>('.header-right')!).getByRole('button', { name: 'More' }));
    openTools();
    const more = await screen.findByRole('button', { name: 'Search More' });
    await waitFor(() => expect(more).toHaveAttribute('aria-disabled', 'false'));
    fireEvent.click(more);
    await waitFor(() => expect(bodiesTo('/search/completions')).toHaveLength(1), slow);
    expect(bodiesTo('/search/completions')[0]).toMatchObject({ last_run_id: 'root-1', offset: 20 });

    openTools();
    const report = await screen.findByRole('button', { name: /Issue Report/ });
    expect(report).toHaveAttribute('aria-disabled', 'false');
    fireEvent.click(report);
    fireEvent.click(await screen.findByRole('button', { name: 'I Agree' }));
    await waitFor(() => expect(bodiesTo('/search/issue/report')).toEqual([{ session_id: DEEP_SESSION, root_id: 'root-1' }]), slow);
  });
});

describe('session page, a question still waiting for its answer', () => {
  beforeEach(() => window.localStorage.clear());

  it('shows it searching with its stop control; Stop closes it, the question stays as stopped, nothing is sent again', async () => {
    const question = 'graph neural networks for molecules';
    answerWith(service, 'search/history', 'search-history-empty');
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    // The service takes the question and answers nothing at all.
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/search/completions`, async ({ request }) => {
        service.requests.push({ method: request.method, url: new URL(request.url), headers: {}, body: await request.clone().text() });
        return new Promise<never>(() => undefined);
      }),
    );
    askOnSessionPage(question);
    await waitFor(() => expect(requestsTo('/search/completions')).toHaveLength(1), slow);
    const waiting = await screen.findByText('Searching...', {}, slow);
    expect(waiting.closest('[aria-busy="true"]')).toBeTruthy();
    const stop = await screen.findByRole('button', { name: 'Stop' }, slow);

    fireEvent.click(stop);
    expect(await screen.findByText('Search interrupted', { selector: ROUND_INTERRUPTED }, slow)).toBeTruthy();
    expect(screen.getByTestId('step-bar-text').textContent).toBe('Search interrupted');
    expect(screen.getByText(question, { selector: '.tsr-verifier-round__question' })).toBeTruthy();
    expect(screen.queryByText('Searching...')).toBeNull();
    // The user stopped it: no connection was lost.
    expect(screen.queryByText(/The connection ended before the search finished/)).toBeNull();
    expect(await screen.findByRole('button', { name: 'Send' }, slow)).toBeTruthy();
    expect(requestsTo('/search/completions')).toHaveLength(1);
    expect(requestsTo('/search/completion/break')).toHaveLength(0);
  });
});

describe('session page, stopping a running search', () => {
  beforeEach(() => window.localStorage.clear());

  it('asks the service to end the run and shows only "Search stopped successfully.", not a lost connection', async () => {
    const question = 'graph neural networks for molecules';
    answerWith(service, 'search/history', 'search-history-empty');
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    // The run starts, then the stream stays open sending nothing more.
    answerWith(service, 'search/completions', 'search-deep-run-stall');
    answerWith(service, 'search/completion/break', 'search-completion-break');
    askOnSessionPage(question);
    await waitFor(() => expect(document.querySelector('[data-task-status="1"]')).toBeTruthy(), slow);
    fireEvent.click(await screen.findByRole('button', { name: 'Stop' }, slow));

    expect(await screen.findByText('Search stopped successfully.', {}, slow)).toBeTruthy();
    expect(bodiesTo('/search/completion/break')).toEqual([{ chat_id: 'root-1' }]);
    expect(await screen.findByText('Search interrupted', { selector: ROUND_INTERRUPTED }, slow)).toBeTruthy();
    // The headline says how the run ended, not the step it was on.
    expect(screen.getByTestId('step-bar-text').textContent).toBe('Search interrupted');
    expect(screen.queryByText(/The connection ended before the search finished/)).toBeNull();
    expect(screen.queryByText('Search Completed')).toBeNull();
    expect(await screen.findByRole('button', { name: 'Send' }, slow)).toBeTruthy();
    expect(requestsTo('/search/completions')).toHaveLength(1);
  });
});

describe('session page, the headline of a run that is over', () => {
  beforeEach(() => window.localStorage.clear());

  it('a finished run reads "Search Completed", marked done; its steps stay listed', async () => {
    openSession();
    const headline = await screen.findByTestId('step-bar-text', {}, slow);
    await waitFor(() => expect(headline.textContent).toBe('Search Completed'), slow);
    expect(document.querySelector('.tsr-step-bar-status')?.getAttribute('aria-label')).toBe('Done');
    fireEvent.click(screen.getByRole('button', { name: 'Show steps' }));
    const steps = [...document.querySelectorAll('.tsr-step-bar-list li')].map((li) => li.textContent);
    expect(steps).toContain('Searching & Validating: Verify paper ver-2');
  });
});

describe('session page, an interrupted search', () => {
  beforeEach(() => window.localStorage.clear());

  it.each(['list', 'table'] as const)('in %s view: "Search interrupted" with its note and counts, what arrived, and the same "AI Survey"', async (layout) => {
    answerWith(service, 'search/history', 'search-history-empty');
    answerWith(service, 'search/sessions/list', 'search-sessions-list');
    answerWith(service, 'search/exa/columns', 'search-exa-columns');
    // The stream breaks off halfway: one paper verified, the run never ends.
    answerWith(service, 'search/completions', 'search-deep-run-cut');
    const view = askOnSessionPage('graph neural networks for molecules');
    act(() => {
      view.store.dispatch(quickSearchActions.setSearchLayout(layout));
    });
    const status = await screen.findByText('Search interrupted', { selector: ROUND_INTERRUPTED }, slow);
    expect(status.closest(ROUND_HEAD)?.textContent).toMatch(/^ Search interruptedSearched 5Verfied 3Tokens 0$/);
    expect(screen.getByText(/The connection ended before the search finished/)).toBeTruthy();
    expect(screen.getByTestId('step-bar-text').textContent).toBe('Search interrupted');
    expect(screen.queryByText('Search Completed')).toBeNull();
    const paper = layout === 'table' ? 'a.tsr-table-title' : '.tsr-verifier-item__title';
    expect(await screen.findByText('Verify paper ver-1', { selector: paper }, slow)).toBeTruthy();
    // The paper that arrived is perfect: the review can be made from it, in either view.
    expect(screen.getByRole('button', { name: 'AI Survey' })).toBeEnabled();
  });
});

describe('session page, filters that hide every paper', () => {
  beforeEach(() => window.localStorage.clear());

  const PAPER = { list: '.tsr-verifier-item__title', table: 'a.tsr-table-title' };
  const filterBadge = () => document.querySelector('.tsr-search-tool .ant-badge .ant-scroll-number')?.getAttribute('title');
  const perfectOption = () => screen.getByText('Perfect', { selector: '.ant-checkbox-label, .ant-checkbox-wrapper span' }).closest('label') as HTMLElement;

  it.each(['list', 'table'] as const)('in %s view say so with "Clear filters", keeping the status line and its counts', async (layout) => {
    const view = openSession();
    act(() => {
      view.store.dispatch(quickSearchActions.setSearchLayout(layout));
    });
    await screen.findByText('Verify paper ver-1', { selector: PAPER[layout] }, slow);
    expect(filterBadge()).toBe('1');
    fireEvent.click(screen.getByRole('button', { name: 'Filter' }));
    fireEvent.click(await screen.findByText('Perfect', { selector: '.ant-checkbox-label, .ant-checkbox-wrapper span' }));
    fireEvent.click(screen.getByRole('button', { name: 'Apply' }));

    expect(await screen.findByText('No results match the filters')).toBeTruthy();
    expect(screen.queryByText('Verify paper ver-1', { selector: PAPER[layout] })).toBeNull();
    expect(screen.queryByText(/no information directly related to this question/)).toBeNull();
    const head = document.querySelector(ROUND_HEAD);
    expect(head?.textContent).toMatch(/^ Search CompletedSearched 7Verfied 7Tokens \d+$/);
    expect(filterBadge()).toBe('0');

    fireEvent.click(screen.getByRole('button', { name: 'Clear filters' }));
    expect(await screen.findByText('Verify paper ver-1', { selector: PAPER[layout] })).toBeTruthy();
    expect(screen.queryByText('No results match the filters')).toBeNull();
    expect(filterBadge()).toBe('1');
    // The filter shows every option chosen again.
    fireEvent.click(screen.getByRole('button', { name: 'Filter' }));
    await waitFor(() => expect(perfectOption().querySelector('input')?.checked).toBe(true));
  });

  it('in Chinese', async () => {
    await act(() => i18n.changeLanguage('zh'));
    try {
      const view = openSession();
      act(() => {
        view.store.dispatch(chatActions.setFilters({ relevance: ['Partial'], criteria: [], years: [], options: { relevance: [], criteria: [], years: [] } }));
      });
      expect(await screen.findByText('没有符合筛选条件的结果', {}, slow)).toBeTruthy();
      expect(screen.getByRole('button', { name: '清除筛选' })).toBeTruthy();
      expect(screen.getByTestId('step-bar-text').textContent).toBe('搜索完成');
    } finally {
      await act(() => i18n.changeLanguage('en'));
    }
  });
});
