import { act, fireEvent, screen } from '@testing-library/react';
import posthog from 'posthog-js';
import { vi } from 'vitest';

import { useServiceFixtures } from '../../../test/service';
import { renderPage } from '../../../test/renderPage';
import { feedsActions } from '../feedsSlice';
import { InterestsEditor } from './InterestsEditor';

vi.mock('posthog-js', () => ({ default: { capture: vi.fn() } }));

const service = useServiceFixtures();
const savedInterests = () =>
  service.requests.filter((r) => r.method === 'POST' && r.url.pathname.endsWith('/feed/interests')).map((r) => JSON.parse(r.body).interests);

const input = (n: number) => screen.getByLabelText(`Interest ${n}`) as HTMLInputElement;

async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.mocked(posthog.capture).mockClear();
});
afterEach(() => vi.useRealTimers());

test('typing saves once per 100 ms with the last texts, trailing only', async () => {
  renderPage(<InterestsEditor />);
  for (const text of ['R', 'RA', 'RAG ']) fireEvent.change(input(1), { target: { value: text } });
  await settle(50);
  expect(savedInterests()).toEqual([]);
  await settle(100);
  expect(savedInterests()).toEqual([['RAG']]);
});

test('an input-method composition saves only when it ends', async () => {
  renderPage(<InterestsEditor />);
  fireEvent.compositionStart(input(1));
  fireEvent.change(input(1), { target: { value: '检索' } });
  await settle(200);
  expect(savedInterests()).toEqual([]);
  fireEvent.compositionEnd(input(1));
  await settle(200);
  expect(savedInterests()).toEqual([['检索']]);
});

test('deleting the last row leaves one empty row and saves [] at once', async () => {
  const { store } = renderPage(<InterestsEditor />);
  act(() => {
    store.dispatch(feedsActions.setInterestsLocal(['only one']));
  });
  expect(input(1).value).toBe('only one');
  expect(input(2).value).toBe('');
  fireEvent.click(screen.getByRole('button', { name: 'Delete interest' }));
  await settle(0);
  // Two rows were left (the stored one and the empty one): removing the first keeps the empty row.
  expect(screen.queryByLabelText('Interest 2')).toBeNull();
  expect(input(1).value).toBe('');
  expect(savedInterests()).toEqual([[]]);
});

test('five filled interests: no sixth row, the add button is disabled and the limit shows', async () => {
  const { store } = renderPage(<InterestsEditor />);
  act(() => {
    store.dispatch(feedsActions.setInterestsLocal(['a', 'b', 'c', 'd']));
  });
  expect(input(5).value).toBe('');
  expect(screen.queryByText('Maximum 5 interests allowed')).toBeNull();
  fireEvent.change(input(5), { target: { value: 'e' } });
  fireEvent.keyDown(input(5), { key: 'Enter', code: 'Enter', keyCode: 13 });
  await settle(150);
  expect(screen.queryByLabelText('Interest 6')).toBeNull();
  expect((screen.getByRole('button', { name: 'Add interest' }) as HTMLButtonElement).disabled).toBe(true);
  expect(screen.getByText('Maximum 5 interests allowed')).toBeTruthy();
  expect(savedInterests().at(-1)).toEqual(['a', 'b', 'c', 'd', 'e']);
});

test('Enter confirms a row and opens the next one with the focus in it', async () => {
  renderPage(<InterestsEditor />);
  fireEvent.change(input(1), { target: { value: 'graph learning' } });
  fireEvent.keyDown(input(1), { key: 'Enter', code: 'Enter', keyCode: 13 });
  await settle(0);
  expect(input(1).disabled).toBe(true);
  expect(document.activeElement).toBe(input(2));
  fireEvent.click(screen.getByRole('button', { name: 'Edit interest' }));
  await settle(0);
  expect(input(1).disabled).toBe(false);
  expect(document.activeElement).toBe(input(1));
});

test.each([
  [[], [], 'Please select at least one subscription and fill in at least one interest.'],
  [[7], [], 'Please Fill in At Least One Interest.'],
  [[], ['x'], 'Please Choose At Least One Source.'],
])('sources %j and interests %j show the message and keep Save disabled', (ids, interests, text) => {
  const { store } = renderPage(<InterestsEditor />, { path: '/app/ai-feeds/management' });
  act(() => {
    store.dispatch(feedsActions.toggleSourceIds(ids));
    store.dispatch(feedsActions.setInterestsLocal(interests));
  });
  expect(screen.getByText(text)).toBeTruthy();
  expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(true);
  expect(screen.getByTestId('location').textContent).toBe('/app/ai-feeds/management');
});

test('Save with sources and interests reloads the map and goes to the feeds after 300 ms', async () => {
  const { store } = renderPage(<InterestsEditor />, { path: '/app/ai-feeds/management' });
  act(() => {
    store.dispatch(feedsActions.toggleSourceIds([11]));
    store.dispatch(feedsActions.setInterestsLocal(['RAG']));
  });
  fireEvent.click(screen.getByRole('button', { name: 'Save' }));
  await settle(299);
  expect(screen.getByTestId('location').textContent).toBe('/app/ai-feeds/management');
  await settle(50);
  expect(screen.getByTestId('location').textContent).toBe('/app/ai-feeds');
  await vi.waitFor(() => expect(store.getState().feeds.sourceMap).toHaveLength(4), { timeout: 15_000 });
  expect(vi.mocked(posthog.capture).mock.calls).toEqual([
    ['feed_interest_inputed', { Interest_num: 1 }],
    ['feed_source_selected', { source_num: 1, source_names: [11] }],
  ]);
});
