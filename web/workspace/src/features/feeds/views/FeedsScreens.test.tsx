import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { vi } from 'vitest';

import { pickFixture } from '../../../test/pickFixture';
import { useServiceFixtures } from '../../../test/service';
import { renderPage } from '../../../test/renderPage';
import { FeedSession } from './FeedSession';
import { Feeds } from './Feeds';
import { FeedsManagement } from './FeedsManagement';

vi.mock('posthog-js', () => ({ default: { capture: vi.fn() } }));

const service = useServiceFixtures();
const USER = { user_id: 'u1', token: 'x' };

test('the retired feed page pushes the landing search', async () => {
  renderPage(<Feeds />, { path: '/app/ai-feeds' });
  await waitFor(() => expect(screen.getByTestId('location').textContent).toBe('/scholar-search'));
});

test('without a registered account the management page shows the invitation', () => {
  renderPage(<FeedsManagement />);
  expect(screen.getByText('Never Miss a Crucial Paper Again')).toBeTruthy();
  expect(screen.getByRole('button', { name: 'Create My Own Now' })).toBeTruthy();
  expect(service.requests).toHaveLength(0);
});

test('a chip toggles its source, saves the whole selection and reloads the user map', async () => {
  const { store } = renderPage(<FeedsManagement />, { user: USER });
  expect(screen.getByText('Create My Feeds')).toBeTruthy();
  await screen.findByText('cs.AI');
  await waitFor(() => expect(store.getState().feeds.selectedSourceIds).toEqual([11, 31]));
  // The arXiv group's first subject is open with its first panel; the second panel is closed.
  expect(screen.queryByText('cs.CL')).toBeNull();
  fireEvent.click(screen.getByText('cs.LG'));
  await waitFor(() => expect(store.getState().feeds.sourceMap).toHaveLength(4));
  const posted = service.requests.find((r) => r.method === 'POST' && r.url.pathname.endsWith('/feed/subscriptions'));
  expect(JSON.parse(posted!.body)).toEqual({ source_ids: [11, 31, 12] });

  fireEvent.click(screen.getByRole('button', { name: 'journals' }));
  expect(screen.getByText('Nature')).toBeTruthy();
});

test('the sidebar loads the sources on arrival, lists a three-part source by its third part under its first part, and filters by it', async () => {
  const { store } = renderPage(<FeedSession />, { user: USER });
  const group = (await screen.findByRole('button', { name: /Computer Science/ })).parentElement!;
  expect(service.requests.filter((r) => r.url.pathname.endsWith('/feed/user_rss'))).toHaveLength(1);
  expect(within(group).getByText('cs.AI')).toBeTruthy();
  expect(within(group).getByText('cs.CL')).toBeTruthy();
  fireEvent.click(screen.getByText('cs.AI'));
  expect(store.getState().feeds.filters.source?.id).toBe(11);
  fireEvent.click(screen.getByText('cs.AI'));
  expect(store.getState().feeds.filters.source).toEqual({});
  expect(screen.getByRole('button', { name: 'Manage feeds' })).toBeTruthy();
});

test('a failed load of the sources says so and loads again on Retry', async () => {
  pickFixture(service, 'feed-user-rss-failed', { once: true });
  renderPage(<FeedSession />, { user: USER });
  const alert = await screen.findByRole('alert');
  expect(alert.textContent).toContain('Failed to load');
  fireEvent.click(within(alert).getByRole('button', { name: /Retry/ }));
  expect(await screen.findByRole('button', { name: /Computer Science/ })).toBeTruthy();
  expect(screen.queryByRole('alert')).toBeNull();
});

test('"No Data" stands for a signed-out user without a map', () => {
  renderPage(<FeedSession />);
  expect(screen.getByText('No Data')).toBeTruthy();
});
