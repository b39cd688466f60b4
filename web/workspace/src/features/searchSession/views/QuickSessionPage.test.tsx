// A quick-search session's page as its user meets it: the real page in its sidebar layout, the
// add-to-library dialog of the application root, and the recorded service answers.
import '../../../shell/testing/polyfills';
import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';

import { useServiceFixtures } from '../../../test/service';
import { QUICK_SESSION } from '../../../test/namedFixtures';
import { openQuickSessionPage } from './sessionPageTest';

const service = useServiceFixtures();
const slow = { timeout: 15_000 };
const TITLE_1 = 'Interpretable circuits in transformers, part 1';

const bodiesTo = (suffix: string) =>
  service.requests.filter((r) => r.url.pathname.endsWith(suffix)).map((r) => JSON.parse(r.body || 'null') as Record<string, unknown>);
const result = (title: string) => within(screen.getByRole('link', { name: title }).closest('article') as HTMLElement);

describe('quick-search session page', () => {
  beforeEach(() => window.localStorage.clear());

  it('a result added to the library is sent with the library mark and shows "In Library"', async () => {
    openQuickSessionPage(service);
    await screen.findByRole('link', { name: TITLE_1 }, slow);
    fireEvent.click(result(TITLE_1).getByRole('button', { name: 'Add to Library' }));
    const dialog = await screen.findByRole('dialog', {}, slow);
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('/kb/collections/all'))).toBe(true), slow);
    fireEvent.mouseDown(within(dialog).getByRole('combobox'));
    fireEvent.click(await screen.findByTitle('Graphs'));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));

    await waitFor(() => expect(bodiesTo('/search/quick-search/vote')).toHaveLength(1), slow);
    expect(bodiesTo('/search/quick-search/vote')[0]).toEqual({ session_id: QUICK_SESSION, serp_id: 'q-1', vote: 1, attr: 'in_library' });
    await waitFor(() => expect(result(TITLE_1).getByRole('button', { name: 'In Library' })).toHaveAttribute('aria-pressed', 'true'));
    // The mark is not a like.
    expect(result(TITLE_1).getByRole('button', { name: 'Like' })).toHaveAttribute('aria-pressed', 'false');
  });

  it('a result the service keeps in the library shows "In Library" when the page opens, and offers nothing more', async () => {
    openQuickSessionPage(service, 'quick-search-in-library');
    await screen.findByRole('link', { name: TITLE_1 }, slow);
    const kept = result(TITLE_1).getByRole('button', { name: 'In Library' });
    expect(kept).toHaveAttribute('aria-pressed', 'true');
    expect(result('Interpretable circuits in transformers, part 2').getByRole('button', { name: 'Add to Library' })).toBeTruthy();
    fireEvent.click(kept);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('the dislike asks with "Think Again" and "I Agree"; only "I Agree" sends it', async () => {
    openQuickSessionPage(service);
    await screen.findByRole('link', { name: TITLE_1 }, slow);
    const dislike = () => result(TITLE_1).getByRole('button', { name: 'Dislike' });
    fireEvent.click(dislike());
    let asked = await screen.findByRole('dialog', {}, slow);
    expect(asked.textContent).toContain('Think Again');
    fireEvent.click(within(asked).getByRole('button', { name: 'Think Again' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(bodiesTo('/search/quick-search/vote')).toEqual([]);
    fireEvent.click(dislike());
    asked = await screen.findByRole('dialog', {}, slow);
    fireEvent.click(within(asked).getByRole('button', { name: 'I Agree' }));
    await waitFor(() => expect(bodiesTo('/search/quick-search/vote')).toEqual([{ attr: 'vote', serp_id: 'q-1', session_id: QUICK_SESSION, vote: -1 }]), slow);
    expect(dislike()).toHaveAttribute('aria-pressed', 'true');
  });
});
