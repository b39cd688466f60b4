// The library review pages as the sidebar shows them: the review list's own dialogs answer its
// header and row menu (no other list is mounted there).
import '../testing/polyfills';

import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, expect, it } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { pickFixture } from '../../test/pickFixture';
import { useServiceFixtures } from '../../test/service';
import { registeredUser, renderShell } from '../../test/renderShell';
import { WebSideBar } from './WebSideBar';

const service = useServiceFixtures();
const REVIEW = 'f9a0b1c2-3d4e-4f5a-8b6c-7d8e9f0a1b23';
const bodiesOf = (suffix: string) =>
  service.requests.filter((r) => r.url.pathname.endsWith(suffix)).map((r) => JSON.parse(r.body || 'null'));

afterEach(() => localStorage.clear());

it('on a library review page the sidebar clears the library reviews, with one dialog', async () => {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: 'x' });
  pickFixture(service, 'library-survey-sessions');
  renderShell(<WebSideBar />, { path: `/app/library/survey/${REVIEW}`, route: '/app/library/survey/:uuid', state: registeredUser() });
  const slot = await waitFor(() => {
    const found = document.querySelector('[data-history-slot="librarySurvey"]') as HTMLElement | null;
    expect(found).not.toBeNull();
    return found as HTMLElement;
  });
  await within(slot).findByText('GNN review');
  fireEvent.click(within(slot).getByRole('button', { name: 'Clear All' }));
  const dialogs = await screen.findAllByRole('dialog');
  expect(dialogs).toHaveLength(1);
  pickFixture(service, 'library-survey-sessions-cleared');
  fireEvent.click(within(dialogs[0]).getByRole('button', { name: 'Confirm' }));
  expect(await within(slot).findByText('No search history')).toBeTruthy();
  expect(bodiesOf('/kb/chat/sessions/delete/all')).toEqual([{ category: ['survey'] }]);
  expect(bodiesOf('/search/sessions/delete/all')).toEqual([]);
});
