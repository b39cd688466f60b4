import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';

import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { LibrarySurveySession } from './LibrarySurveySession';

const service = useServiceFixtures();
const USER = { sub: 'u1' };
const REVIEW = 'f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23';

const bodiesOf = (suffix: string) =>
  service.requests.filter((r) => r.url.pathname.endsWith(suffix)).map((r) => JSON.parse(r.body || 'null'));
const location = () => screen.getByTestId('location').textContent;

async function chooseFromRowMenu(title: string, item: RegExp) {
  const row = (await screen.findByText(title)).closest('li') as HTMLElement;
  fireEvent.click(within(row).getByRole('button', { name: 'Session actions' }));
  fireEvent.click(await screen.findByRole('menuitem', { name: item }));
  return screen.findByRole('dialog');
}

describe('library review list', () => {
  it('lists named sessions and opens a review or a search', async () => {
    pickFixture(service, 'library-survey-sessions');
    renderPage(<LibrarySurveySession />, { user: USER });
    fireEvent.click(await screen.findByText('GNN review'));
    expect(screen.getByTestId('location').textContent).toBe('/app/library/survey/f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23');
    expect(screen.queryByText('unnamedConversation')).toBeNull();
    fireEvent.click(screen.getByText('Quick look'));
    expect(screen.getByTestId('location').textContent).toBe('/app/search/b1c2d3e4-5f6a-4b7c-8d8e-9f0a1b2c3d45');
    const body = JSON.parse(service.requests.find((r) => r.url.pathname.endsWith('/kb/chat/sessions/list'))!.body);
    expect(body).toMatchObject({ category: ['survey'], page_size: 2000, team_id: '' });
  });

  it('renames a review from its row menu', async () => {
    pickFixture(service, 'library-survey-sessions');
    pickFixture(service, 'library-survey-session-rename');
    renderPage(<LibrarySurveySession />, { path: '/app/library/survey', user: USER });
    const dialog = await chooseFromRowMenu('GNN review', /Rename/);
    const field = within(dialog).getByRole('textbox') as HTMLInputElement;
    expect(field.value).toBe('GNN review');
    fireEvent.change(field, { target: { value: 'Graph networks, reviewed' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(bodiesOf('/kb/chat/sessions/rename')).toEqual([{ session_id: REVIEW, name: 'Graph networks, reviewed' }]));
    expect(await screen.findByText('Graph networks, reviewed')).toBeTruthy();
  });

  it.each([
    // The search entry, as for any list outside the library chat; never the library's "survey" path.
    ['the open review leaves its page', `/app/library/survey/${REVIEW}`, '/app/search'],
    ['another page stays', '/app/library/survey/another-review', '/app/library/survey/another-review'],
  ])('deletes a review from its row menu: %s', async (_name, path, landing) => {
    pickFixture(service, 'library-survey-sessions');
    pickFixture(service, 'library-survey-session-delete');
    renderPage(<LibrarySurveySession />, { path, user: USER });
    const dialog = await chooseFromRowMenu('GNN review', /Delete/);
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(bodiesOf('/kb/chat/sessions/delete')).toEqual([{ session_id: REVIEW }]));
    await waitFor(() => expect(screen.queryByText('GNN review')).toBeNull());
    expect(screen.getByText('Quick look')).toBeTruthy();
    expect(location()).toBe(landing);
  });

  it('clears all library reviews and reloads their list', async () => {
    pickFixture(service, 'library-survey-sessions');
    renderPage(<LibrarySurveySession />, { path: `/app/library/survey/${REVIEW}`, user: USER });
    await screen.findByText('GNN review');
    fireEvent.click(screen.getByRole('button', { name: 'Clear All' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('Are you sure you want to clear all history?')).toBeTruthy();
    pickFixture(service, 'library-survey-sessions-cleared');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText('No search history')).toBeTruthy();
    expect(bodiesOf('/kb/chat/sessions/delete/all')).toEqual([{ category: ['survey'] }]);
    expect(bodiesOf('/search/sessions/delete/all')).toEqual([]);
    expect(bodiesOf('/kb/chat/sessions/list').at(-1)).toMatchObject({ category: ['survey'], team_id: '', page_size: 2000 });
    await waitFor(() => expect(location()).toBe('/app/search'));
  });

  it('a failed load says so with Retry, never the empty text, and Retry loads the list', async () => {
    // The handler added last answers first: the failure once, then the list.
    pickFixture(service, 'library-survey-sessions');
    pickFixture(service, 'library-survey-sessions-failed', { once: true });
    renderPage(<LibrarySurveySession />, { user: USER });
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('Failed to load');
    expect(screen.queryByText('No search history')).toBeNull();
    fireEvent.click(within(alert).getByRole('button', { name: /Retry/ }));
    await screen.findByText('GNN review');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('while the list loads it shows a spinner, not the empty text', async () => {
    pickFixture(service, 'library-survey-sessions');
    renderPage(<LibrarySurveySession />, { user: USER });
    expect(document.querySelector('.survey-history-loading')).not.toBeNull();
    expect(screen.queryByText('No search history')).toBeNull();
    await screen.findByText('GNN review');
  });
});
