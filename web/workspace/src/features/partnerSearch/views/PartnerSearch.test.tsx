import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { message } from 'antd';
import { vi } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { failOn } from '../../../test/failureForms';
import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { PartnerSearchLandingPage } from './PartnerSearchLandingPage';
import { PartnerSearchResultPage } from './PartnerSearchResultPage';

const service = useServiceFixtures();
const MEMBER = { user_id: 'u1', token: 'x', org_id: 'org-unipartner' };
const searches = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/partner-search')).map((r) => JSON.parse(r.body));
const result = () =>
  renderPage(<PartnerSearchResultPage />, { path: '/app/partner-search/ps-1?q=a%26b%2Bc', route: '/app/partner-search/:uuid', user: MEMBER });

beforeEach(() => StorageTTL.set(STORAGE_KEYS.USER_DATA, MEMBER));

test.each([
  ['landing', <PartnerSearchLandingPage />, '/app/partner-search', '/app/partner-search'],
  ['result', <PartnerSearchResultPage />, '/app/partner-search/ps-1', '/app/partner-search/:uuid'],
])('a signed-in non-member opening the %s page lands on /app/search', (_name, element, path, route) => {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, { user_id: 'u2', org_id: 'org-elsewhere' });
  renderPage(
    <>{element}</>,
    { path, route, user: { user_id: 'u2' } },
  );
  expect(screen.getByTestId('location').textContent).toBe('/app/search');
});

test('an example starts a partner session and opens its results', async () => {
  pickFixture(service, 'partner-session');
  renderPage(<PartnerSearchLandingPage />, { path: '/app/partner-search', route: '/app/partner-search', user: MEMBER });
  // The landing screen in its partner variant: the partner title above the box.
  expect(screen.getByText(/Which book or paper do you want to read today\?/)).toBeTruthy();
  fireEvent.click(screen.getByText('Help me find books on ancient Chinese architecture history'));
  await waitFor(() =>
    expect(screen.getByTestId('location').textContent).toBe(
      '/app/partner-search/ps-new?q=Help%20me%20find%20books%20on%20ancient%20Chinese%20architecture%20history',
    ),
  );
  const created = service.requests.find((r) => r.url.pathname.endsWith('/kb/chat/session/new'))!;
  expect(JSON.parse(created.body)).toEqual({ category: 'partner', title: 'Help me find books on ancient Chinese architecture history' });
});

// A start whose session create failed, or answered without the session's id, opens nothing and says so.
test.each([
  ['a failed create', 'failure-server-error'],
  ['a create answered without the session id', 'chat-session-new-without-id'],
])('%s: the request failed, the landing page stays', async (_case, fixture) => {
  const error = vi.spyOn(message, 'error');
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  failOn(service, 'post', '/api/v1/kb/chat/session/new', fixture);
  renderPage(<PartnerSearchLandingPage />, { path: '/app/partner-search', route: '/app/partner-search', user: MEMBER });
  fireEvent.click(screen.getByText('Help me find books on ancient Chinese architecture history'));
  await waitFor(() => expect(error).toHaveBeenCalledWith('Request failed, please try again'));
  expect(screen.getByTestId('location').textContent).toBe('/app/partner-search');
  expect(searches()).toHaveLength(0);
  vi.restoreAllMocks();
});

test('results: cleaned cards, safe links, badges, and paging that stops for an ended category', async () => {
  // Handlers added later answer first: the second page is registered before the first.
  pickFixture(service, 'partner-search-second', { once: true });
  pickFixture(service, 'partner-search-first', { once: true });
  result();
  const books = await screen.findByTestId('partner-list-resources');
  await waitFor(() => expect(books.querySelectorAll('article')).toHaveLength(10));
  expect(searches()[0]).toEqual({ session_uuid: 'ps-1', query: 'a&b+c', from: 1, size: 10 });
  const firstCard = within(books).getAllByRole('article')[0];
  expect(within(firstCard).getByRole('link').textContent).toBe('Ancient  architecture 1');
  expect(within(firstCard).getByRole('link').getAttribute('href')).toBe('https://lib.example.edu/r/1');
  expect(within(firstCard).getByRole('link').getAttribute('rel')).toBe('noopener noreferrer');
  expect(within(firstCard).getByText('Liang Sicheng - 1984 - MIT Press')).toBeTruthy();
  expect(firstCard.querySelector('em, b')).toBeNull();

  fireEvent.scroll(books, { target: { scrollTop: 200 } });
  fireEvent.click(screen.getByText('Continue Searching More Literature'));
  await waitFor(() => expect(searches()).toHaveLength(2));
  expect(searches()[1]).toMatchObject({ from: 11, size: 10 });
  await waitFor(() => expect(within(books).getAllByRole('article')).toHaveLength(12));

  // Theses came back empty on the second page: that tab no longer offers more.
  fireEvent.click(screen.getByText('Thesis'));
  const theses = screen.getByTestId('partner-list-achievements');
  expect(theses.querySelector('h3')!.querySelector('a')).toBeNull();
  fireEvent.scroll(theses, { target: { scrollTop: 300 } });
  expect(screen.queryByText('Continue Searching More Literature')).toBeNull();
});

test('citations come from the service when the item has none; HTML pages and blanks are dropped', async () => {
  pickFixture(service, 'partner-search-first');
  result();
  const books = await screen.findByTestId('partner-list-resources');
  fireEvent.click(within(books).getAllByRole('button', { name: 'Cite' })[0]);
  expect(await screen.findByText('梁思成. 中国建筑史[M]. 1984.')).toBeTruthy();
  expect(screen.queryByText('<HTML>oops</HTML>')).toBeNull();
  const cite = service.requests.find((r) => r.url.pathname.endsWith('/search/paper/cite'))!;
  expect(JSON.parse(cite.body)).toEqual({ paper_id: 'book-1', source: 'opac', title: 'Ancient  architecture 1' });
});
