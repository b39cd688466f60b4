// The review panel as a deep-search user meets it: the real session page with its real children,
// the search and the review answered from the recorded service fixtures.
import '../../../shell/testing/polyfills';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { failOn } from '../../../test/failureForms';
import { pickFixture } from '../../../test/pickFixture';
import { useServiceFixtures } from '../../../test/service';
import { chatActions } from '../../../entities/chat';
import { answerWith, DEEP_SESSION } from '../../../test/namedFixtures';
import { openSessionPage } from '../../searchSession/views/sessionPageTest';
import { surveyChatSelectors } from '../surveySelectors';

const service = useServiceFixtures();
// The whole session page renders slowly in jsdom on a loaded machine.
vi.setConfig({ testTimeout: 180_000 });
const NEW_REVIEW = 'd7e8f9a0-1b2c-4d3e-8f4a-5b6c7d8e9f01';
const slow = { timeout: 20_000 };
const requestsTo = (suffix: string) => service.requests.filter((r) => r.url.pathname.endsWith(suffix));
const bodiesTo = (suffix: string) => requestsTo(suffix).map((r) => JSON.parse(r.body || 'null') as Record<string, unknown>);

// The finished search's session with one earlier review whose preview is replayed into the panel.
async function openWithPreview(perfect: number) {
  pickFixture(service, 'survey-session-info-reviewed');
  pickFixture(service, 'survey-runs-taxonomy');
  pickFixture(service, 'survey-replay');
  pickFixture(service, 'survey-banner');
  pickFixture(service, 'survey-session-new');
  const view = openSessionPage(service);
  await screen.findByText('Verify paper ver-1', { selector: 'a.tsr-table-title' }, slow);
  // The verified count is the table's; the panel follows whatever it says.
  act(() => {
    view.store.dispatch(chatActions.setVerifyCount(perfect));
  });
  await screen.findByText('Graph neural networks for molecules', {}, slow);
  return view;
}

const generateButton = () => screen.getByRole('button', { name: /Continue Generating/ });

afterEach(() => vi.restoreAllMocks());

test('with five verified papers, two quick clicks on generate start one review in a new tab and close the panel', async () => {
  const opened = vi.spyOn(window, 'open').mockReturnValue(null);
  await openWithPreview(5);
  fireEvent.click(generateButton());
  fireEvent.click(generateButton());
  await waitFor(() => expect(opened).toHaveBeenCalledTimes(1), slow);
  expect(String(opened.mock.calls[0][0])).toBe(`/app/survey/5/${NEW_REVIEW}`);
  expect(bodiesTo('/search/session/new')).toEqual([expect.objectContaining({ category: 'survey', search_session_id: DEEP_SESSION })]);
  await waitFor(() => expect(bodiesTo('/search/sessions/banner')).toEqual([{ session_uuid: DEEP_SESSION, hide: true }]));
  expect(screen.queryByText('Graph neural networks for molecules')).toBeNull();
});

test('with three verified papers of a finished search, the count dialog asks first; confirming opens the review', async () => {
  const opened = vi.spyOn(window, 'open').mockReturnValue(null);
  await openWithPreview(3);
  fireEvent.click(generateButton());
  const dialog = await screen.findByRole('dialog');
  expect(within(dialog).getByText('Few results found. Recommend refining keywords. Generate anyway?')).toBeTruthy();
  expect(requestsTo('/search/session/new')).toHaveLength(0);
  fireEvent.click(within(dialog).getByRole('button', { name: 'Yes, Generate Now' }));
  await waitFor(() => expect(opened).toHaveBeenCalledTimes(1), slow);
  expect(String(opened.mock.calls[0][0])).toBe(`/app/survey/3/${NEW_REVIEW}`);
  expect(bodiesTo('/search/sessions/banner')).toEqual([{ session_uuid: DEEP_SESSION, hide: true }]);
});

test('closing the panel hides it for this search on the service', async () => {
  await openWithPreview(5);
  fireEvent.click(screen.getByRole('button', { name: 'Close' }));
  await waitFor(() => expect(bodiesTo('/search/sessions/banner')).toEqual([{ session_uuid: DEEP_SESSION, hide: true }]));
  expect(screen.queryByText('Graph neural networks for molecules')).toBeNull();
});

test('a new search in the session resets the panel', async () => {
  const view = await openWithPreview(5);
  act(() => getGlobalEventBus().emit(EVENT_BUS_KEY.clearSearchSurveyData, undefined));
  await waitFor(() => expect(screen.queryByText('Graph neural networks for molecules')).toBeNull());
  expect(view.store.getState().chat.verifyCount).toBe(0);
  expect(requestsTo('/search/sessions/banner')).toHaveLength(0);
});

// The panel beside a finished search when what it needs fails: its own record, the stored preview's
// replay, a new preview, or the review session's history. Each failure is told with Retry, never as
// a survey still generating, and Retry does that part once more.
const GENERATING = 'Generating a survey based on search results...';
const LOAD_FAILED = 'The survey preview could not be loaded';
const GENERATION_FAILED = 'Survey generation failed';
const PREVIEW_REVIEW = 'e8f9a0b1-2c3d-4e4f-9a5b-6c7d8e9f0a12';
const RUN = '/api/v1/search/survey/v2';

/** The review session's history fails as `fixture`; the search session's own history is answered. */
const reviewHistory = (fixture: string) =>
  answerWith(service, 'search/history', (body) => (body.session_id === DEEP_SESSION ? 'search-history' : fixture));

const PANEL_FAILURES: [string, () => void, string, () => void][] = [
  [
    'its session record cannot be read',
    () => failOn(service, 'post', '/api/v1/search/sessions/info', 'failure-server-error'),
    LOAD_FAILED,
    () => pickFixture(service, 'survey-session-info-reviewed'),
  ],
  [
    "its review session's runs cannot be read",
    () => {
      pickFixture(service, 'survey-session-info-reviewed');
      failOn(service, 'get', `/api/v1/search/runs/${NEW_REVIEW}`, 'failure-invalid-json');
    },
    LOAD_FAILED,
    () => undefined,
  ],
  [
    "the stored preview's replay fails",
    () => {
      pickFixture(service, 'survey-session-info-reviewed');
      pickFixture(service, 'survey-runs-taxonomy');
      failOn(service, 'post', `${RUN}/refresh`, 'failure-server-error');
    },
    LOAD_FAILED,
    () => undefined,
  ],
  [
    'a new preview fails',
    () => {
      pickFixture(service, 'survey-session-info-reviewed');
      pickFixture(service, 'survey-runs-none');
      failOn(service, 'post', RUN, 'failure-server-error');
    },
    GENERATION_FAILED,
    () => pickFixture(service, 'survey-full-run'),
  ],
  [
    'a new preview ends with nothing of its review',
    () => {
      pickFixture(service, 'survey-session-info-reviewed');
      pickFixture(service, 'survey-runs-none');
      pickFixture(service, 'survey-preview-run', { once: true });
    },
    GENERATION_FAILED,
    () => pickFixture(service, 'survey-full-run'),
  ],
  [
    "the review session's history fails",
    () => {
      pickFixture(service, 'survey-session-info');
      pickFixture(service, 'survey-runs-full');
      reviewHistory('failure-server-error');
    },
    LOAD_FAILED,
    () => reviewHistory('survey-history-preview'),
  ],
  [
    "the review session's history holds nothing",
    () => {
      pickFixture(service, 'survey-session-info');
      pickFixture(service, 'survey-runs-full');
      reviewHistory('search-history-empty');
    },
    LOAD_FAILED,
    () => reviewHistory('survey-history-preview'),
  ],
];

test.each(PANEL_FAILURES)('when %s the panel says so with Retry; Retry shows the preview', async (_case, arrange, text, recover) => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  pickFixture(service, 'survey-banner');
  pickFixture(service, 'survey-session-new');
  pickFixture(service, 'survey-replay');
  arrange();
  const view = openSessionPage(service);
  await screen.findByText('Verify paper ver-1', { selector: 'a.tsr-table-title' }, slow);
  act(() => {
    view.store.dispatch(chatActions.setVerifyCount(5));
  });
  const failed = await screen.findByText(text, {}, slow);
  const bar = failed.closest('[role="alert"]') as HTMLElement;
  expect(screen.queryByText(GENERATING)).toBeNull();

  recover();
  fireEvent.click(within(bar).getByRole('button', { name: 'Retry' }));
  await screen.findByText('Graph neural networks for molecules', {}, slow);
  expect(screen.queryByText(text)).toBeNull();
  expect(screen.queryByText(GENERATING)).toBeNull();
});

test('a finished search with too few verified papers for a preview shows no survey as generating', async () => {
  pickFixture(service, 'survey-session-info-empty');
  pickFixture(service, 'survey-session-new');
  pickFixture(service, 'survey-banner');
  const view = openSessionPage(service);
  await screen.findByText('Verify paper ver-1', { selector: 'a.tsr-table-title' }, slow);
  act(() => {
    view.store.dispatch(chatActions.setVerifyCount(3));
  });
  // The panel makes its review session; with three papers no preview is asked for.
  await waitFor(() => expect(surveyChatSelectors.getCurrentSurveySessionId(view.store.getState())).toBe(NEW_REVIEW), slow);
  expect(screen.queryByText(GENERATING)).toBeNull();
  expect(requestsTo('/search/survey/v2')).toHaveLength(0);
});
