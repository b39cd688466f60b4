// A verified paper added to the library: the dialog of the application root imports it, the card
// sends the library mark (not a like) and shows "In Library"; a later history load shows it again.
import { act, configure, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { pageFrame } from '../../../test/pageFrame';
import { useServiceFixtures } from '../../../test/service';
import { createSignedInStore } from '../../../test/localStore';
import { MoveLibsHost } from '../../library';
import { setLocation } from '../../route';
import { answerWith } from '../../../test/namedFixtures';
import { reloadSessionHistory } from '../../search';
import { sessionActions } from '../../../entities/session';
import { VerifierList } from './VerifierList';

// The graph panel talks to the review service on its own; it plays no part here.
vi.mock('../../survey/views/Graph', () => ({ Graph: () => <div data-testid="relation-graph" /> }));

// Dialogs of the component kit render slowly on a busy machine: generous limits, no speed claims.
configure({ asyncUtilTimeout: 10_000 });

const service = useServiceFixtures();
const S = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const PATH = `/app/search/${S}`;

afterEach(() => vi.restoreAllMocks());

async function openSession(history: string) {
  answerWith(service, 'search/history', history);
  const store = createSignedInStore();
  render(
    <>
      <VerifierList />
      <MoveLibsHost />
    </>,
    { wrapper: pageFrame(store, PATH) },
  );
  await act(async () => {
    store.dispatch(setLocation({ pathname: PATH } as never));
    store.dispatch(sessionActions.setSearchSessionId(S));
    await reloadSessionHistory(store.dispatch, S);
  });
  await screen.findByText('Verify paper ver-1');
  return store;
}

const card = (title: string) => within(screen.getByText(title).closest('article') as HTMLElement);
const votes = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/message/vote')).map((r) => JSON.parse(r.body));

describe('a verified paper in the library', () => {
  it('is marked with the library mark, once, and says so once', async () => {
    const store = await openSession('search-history');
    fireEvent.click(card('Verify paper ver-1').getByRole('button', { name: /Add to Library/ }));
    const dialog = await screen.findByRole('dialog');
    await waitFor(() => expect(service.requests.some((r) => r.url.pathname.endsWith('/kb/collections/all'))).toBe(true));
    fireEvent.mouseDown(within(dialog).getByRole('combobox'));
    fireEvent.click(await screen.findByTitle('Graphs'));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Confirm' }));

    await waitFor(() => expect(votes()).toHaveLength(1));
    expect(votes()[0]).toEqual({ root_id: 'root-1', run_id: 'ver-1', vote: 1, session_id: S, attr: 'in_library', event_id: 1007 });
    await waitFor(() => expect(card('Verify paper ver-1').getByRole('button', { name: /In Library/ })).toBeTruthy());
    // The mark is not a like.
    expect(card('Verify paper ver-1').getByRole('button', { name: 'Like' }).getAttribute('aria-pressed')).toBe('false');
    const round = store.getState().chat.chatSessions[S].rounds.at(-1)!;
    expect(JSON.stringify(round)).toContain('"in_library":1');
    // A paper without a PDF address is confirmed by the dialog alone.
    await screen.findByText('Add successfully');
    expect(screen.getAllByText('Add successfully')).toHaveLength(1);
  });

  it('is shown again after the history is loaded anew, apart from the votes', async () => {
    await openSession('search-history-in-library');
    expect(card('Verify paper ver-1').getByRole('button', { name: /In Library/ })).toBeTruthy();
    expect(card('Verify paper ver-1').getByRole('button', { name: 'Like' }).getAttribute('aria-pressed')).toBe('false');
    expect(votes()).toEqual([]);
  });
});
