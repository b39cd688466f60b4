// The session page while its stored history loads, when that load fails, and once it is loaded: the
// real page inside the real "/app" frame (which starts the load), answered from the recorded
// service fixtures.
import '../../../shell/testing/polyfills';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import i18n from '../../../i18n';
import { quickSearchActions } from '../../../entities/quickSearch';
import { userActions } from '../../../entities/user';
import { FAILURE_FORMS, failOn, holdAnswers } from '../../../test/failureForms';
import { useServiceFixtures } from '../../../test/service';
import { answerWith, DEEP_SESSION } from '../../../test/namedFixtures';
import { openSessionPage, SESSION_USER, validToken } from './sessionPageTest';

const service = useServiceFixtures();
const slow = { timeout: 15_000 };
const HISTORY = '/api/v1/search/history';

const historyAsked = () => service.requests.filter((r) => r.url.pathname === HISTORY).length;
const refreshAsked = () => service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/refresh').length;
const failedState = () => document.querySelector<HTMLElement>('.tsr-session-main [data-load-state="failed"]');
const skeleton = () => document.querySelector('.tsr-session-history-loading[aria-busy="true"] .ant-skeleton');
const shownRounds = () => document.querySelectorAll('.tsr-verifier-round').length;

/** A signed-in user whose session the refresh can renew (a stored user and refresh token). */
function storedSession() {
  const user = { ...SESSION_USER, user_id: 'u1', team_id: 't1', token: validToken() };
  StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
  StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
  return user;
}

/** Opens the session in the list layout; `arrange` makes asks fail (the later answers win). */
function openInList(arrange: () => void, user?: typeof SESSION_USER) {
  // The recorded history answers every ask the case does not make fail.
  answerWith(service, 'search/history', 'search-history');
  arrange();
  const view = openSessionPage(service, null, user);
  act(() => {
    view.store.dispatch(quickSearchActions.setSearchLayout('list'));
  });
  return view;
}

beforeEach(() => window.localStorage.clear());
afterEach(async () => {
  await act(() => i18n.changeLanguage('en'));
});

describe('session page, while its history loads', () => {
  it.each(['list', 'table'] as const)('%s: a skeleton and nothing else until the answer comes, then the rounds', async (layout) => {
    const answer = holdAnswers(service, 'post', HISTORY, 'search-history');
    const view = openSessionPage(service, null);
    act(() => {
      view.store.dispatch(quickSearchActions.setSearchLayout(layout));
    });
    await waitFor(() => expect(historyAsked()).toBe(1), slow);
    await waitFor(() => expect(skeleton()).not.toBeNull(), slow);
    // No results, no empty table, no failure while the service has not answered.
    expect(failedState()).toBeNull();
    expect(document.querySelector('.tsr-search-table, .ant-table')).toBeNull();
    expect(shownRounds()).toBe(0);

    answer();
    const title = layout === 'table' ? { selector: 'a.tsr-table-title' } : {};
    expect(await screen.findByText('Verify paper ver-1', title, slow)).toBeTruthy();
    expect(skeleton()).toBeNull();
    expect(historyAsked()).toBe(1);
  });
});

// Each way the history load fails, how it is set up, and how many history requests it makes before
// the failure shows (a 401 is asked again once after a refresh that renewed the session).
interface FailureCase {
  arrange: () => void;
  asked: number;
  /** Whether the session is still signed in when the failure shows. */
  signedIn: boolean;
  refreshes: number;
  /**
   * How many history requests Retry may make: one, and after a refused refresh one more when the
   * sign-in watch ends the session a second time after Retry (the page then selects its session
   * again and the frame asks its history as the new visitor; when that happens is the watch's timer).
   */
  retryAsks?: number[];
}

const failing = (fixture: string | null): FailureCase => ({
  arrange: () => failOn(service, 'post', HISTORY, fixture),
  asked: 1,
  signedIn: true,
  refreshes: 0,
});

const CASES: Record<string, FailureCase> = {
  ...Object.fromEntries(Object.entries(FAILURE_FORMS).map(([form, fixture]) => [form, failing(fixture)])),
  'a body cut short': failing('failure-cut-body'),
  'a 401 that a renewed session gets again': {
    arrange: () => {
      failOn(service, 'post', HISTORY, 'failure-unauthorized');
      failOn(service, 'post', HISTORY, 'failure-unauthorized');
      service.answerWithFixture('user-refresh');
    },
    asked: 2,
    signedIn: true,
    refreshes: 1,
  },
  'a 401 whose refresh is refused': {
    arrange: () => {
      failOn(service, 'post', HISTORY, 'failure-unauthorized');
      service.answerWithFixture('user-refresh-unauthorized');
    },
    asked: 1,
    signedIn: false,
    refreshes: 1,
    retryAsks: [1, 2],
  },
};

describe('session page, a history that fails to load', () => {
  it.each(Object.entries(CASES))('%s: "Failed to load" with Retry, never an empty session; Retry asks once and shows the rounds', async (_form, failure) => {
    const view = openInList(failure.arrange, storedSession());

    await waitFor(() => expect(failedState()).not.toBeNull(), slow);
    const failed = failedState()!;
    expect(failed.textContent).toMatch(/Failed to load/);
    expect(skeleton()).toBeNull();
    expect(shownRounds()).toBe(0);
    expect(screen.queryByText('Search Completed')).toBeNull();
    expect(historyAsked()).toBe(failure.asked);
    expect(refreshAsked()).toBe(failure.refreshes);
    expect(view.store.getState().user.user !== null).toBe(failure.signedIn);

    fireEvent.click(within(failed).getByRole('button', { name: /Retry/ }));
    expect(await screen.findByText('Verify paper ver-1', {}, slow)).toBeTruthy();
    expect(failedState()).toBeNull();
    expect(failure.retryAsks ?? [1]).toContain(historyAsked() - failure.asked);
  });

  it('a 401 goes through the refresh first: the renewed session loads the history, and no failure shows', async () => {
    const view = openInList(() => {
      failOn(service, 'post', HISTORY, 'failure-unauthorized');
      service.answerWithFixture('user-refresh');
    }, storedSession());
    expect(await screen.findByText('Verify paper ver-1', {}, slow)).toBeTruthy();
    expect(failedState()).toBeNull();
    expect([historyAsked(), refreshAsked()]).toEqual([2, 1]);
    expect(view.store.getState().user.user).not.toBeNull();
  });

  it('says so in Chinese', async () => {
    await act(() => i18n.changeLanguage('zh'));
    openInList(() => failOn(service, 'post', HISTORY, 'failure-server-error'));
    await waitFor(() => expect(failedState()).not.toBeNull(), slow);
    expect(failedState()!.textContent).toMatch(/加载失败/);
    expect(within(failedState()!).getByRole('button', { name: /重试/ })).toBeTruthy();
  });
});

describe('session page, a sign-in that ends while the session is shown', () => {
  it('the session stays selected: its history is asked once more and its rounds stay on screen', async () => {
    const view = openInList(() => undefined, storedSession());
    expect(await screen.findByText('Verify paper ver-1', {}, slow)).toBeTruthy();
    // What the end of a session does to the store (a refused refresh, the sign-in watch).
    act(() => {
      view.store.dispatch(userActions.clearUser());
    });
    await waitFor(() => expect(historyAsked()).toBe(2), slow);
    await waitFor(() => expect(view.store.getState().chat.historyLoads[DEEP_SESSION]).toEqual({ status: 'loaded' }), slow);
    expect(view.store.getState().session.search_session_id).toBe(DEEP_SESSION);
    expect(screen.getByText('Verify paper ver-1')).toBeTruthy();
    expect(failedState()).toBeNull();
  });

  it('a reload that fails is not asked again by itself: the failure shows with Retry', async () => {
    const view = openInList(() => undefined, storedSession());
    expect(await screen.findByText('Verify paper ver-1', {}, slow)).toBeTruthy();
    // The new identity is refused too, and so is its refresh: the session ends once more.
    failOn(service, 'post', HISTORY, 'failure-unauthorized');
    act(() => {
      view.store.dispatch(userActions.clearUser());
    });
    await waitFor(() => expect(failedState()).not.toBeNull(), slow);
    // Nothing is in flight and nothing asks again by itself: the count is final. The session stays
    // selected, so the failure's Retry asks for this session's history.
    expect(view.store.getState().chat.historyLoads[DEEP_SESSION]?.status).toBe('failed');
    expect(view.store.getState().session.search_session_id).toBe(DEEP_SESSION);
    expect(historyAsked()).toBe(2);
  });
});
