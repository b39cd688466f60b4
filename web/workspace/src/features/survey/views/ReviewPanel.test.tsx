// The review panel as a deep-search user meets it: the real session page with its real children,
// the search and the review answered from the recorded service fixtures.
import '../../../shell/testing/polyfills';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { pickFixture } from '../../../test/pickFixture';
import { useServiceFixtures } from '../../../test/service';
import { chatActions } from '../../../entities/chat';
import { DEEP_SESSION } from '../../../test/namedFixtures';
import { openSessionPage } from '../../searchSession/views/sessionPageTest';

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
