import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { chatActions, type HistoryItem, processHistoryMessages } from '../../../entities/chat';
import { setLocation } from '../../route/routeSlice';
import { sessionActions } from '../../../entities/session';
import { VerifierList } from './VerifierList';

// The graph panel talks to the review service on its own; here only its place counts.
vi.mock('../../survey/views/Graph', () => ({ Graph: () => <div data-testid="relation-graph" /> }));

const service = useServiceFixtures();
const S = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const PATH = `/app/search/${S}`;

function mount() {
  const view = renderPage(<VerifierList />, { path: PATH, user: { sub: 'u-1' } });
  const history = fixtureByName('search-share-history') as { body: { data: { messages: unknown } } };
  act(() => {
    view.store.dispatch(setLocation({ pathname: PATH } as never));
    view.store.dispatch(sessionActions.setSearchSessionId(S));
    view.store.dispatch(
      chatActions.addSharedHistoryMessages({ messages: processHistoryMessages<HistoryItem>(history.body.data.messages), uuid: S }),
    );
  });
  return view;
}
const votes = () => service.requests.filter((r) => r.url.pathname.endsWith('/search/message/vote')).map((r) => JSON.parse(r.body));
const card = () => screen.getByText('Verify paper ver-1').closest('article') as HTMLElement;
const pressed = (name: string) => within(card()).getByRole('button', { name }).getAttribute('aria-pressed');

describe('VerifierList votes', () => {
  it('counts perfect papers and sends like, then neutral on a second click', async () => {
    const { store } = mount();
    await screen.findByText('Verify paper ver-1');
    expect(store.getState().chat.verifyCount).toBe(1);
    fireEvent.click(within(card()).getByRole('button', { name: 'Like' }));
    expect(pressed('Like')).toBe('true');
    await waitFor(() => expect(votes()).toHaveLength(1));
    fireEvent.click(within(card()).getByRole('button', { name: 'Like' }));
    await waitFor(() => expect(votes()).toHaveLength(2));
    expect(votes().map((v) => v.vote)).toEqual([1, 0]);
    expect(votes()[0]).toMatchObject({ root_id: 'root-1', run_id: 'ver-1', session_id: S });
  });

  it('a refused vote returns to the previous one', async () => {
    pickFixture(service, 'search-message-vote-failed');
    mount();
    await screen.findByText('Verify paper ver-1');
    fireEvent.click(within(card()).getByRole('button', { name: 'Dislike' }));
    fireEvent.click(await screen.findByRole('button', { name: 'I Agree' }));
    await waitFor(() => expect(votes()).toHaveLength(1));
    expect(votes()[0].vote).toBe(-1);
    await waitFor(() => expect(pressed('Dislike')).toBe('false'));
  });

  it('the filter in the store hides papers of an unselected level', async () => {
    const { store } = mount();
    await screen.findByText('Verify paper ver-1');
    act(() => {
      store.dispatch(chatActions.setFilters({ relevance: ['Partial'], options: { relevance: ['Perfect', 'Partial'] } }));
    });
    await waitFor(() => expect(screen.queryByText('Verify paper ver-1')).toBeNull());
    expect(store.getState().chat.verifyCount).toBe(0);
  });
});

describe('VerifierList relation graph', () => {
  const width = window.innerWidth;
  afterEach(() => {
    window.innerWidth = width;
  });

  // Two rounds: the recorded one and a copy of it under other run ids.
  function mountTwoRounds(path: string) {
    const view = renderPage(<VerifierList />, { path, user: { sub: 'u-1' } });
    const history = fixtureByName('search-share-history') as { body: { data: { messages: unknown[] } } };
    const second = JSON.parse(JSON.stringify(history.body.data.messages).replace(/root-1/g, 'root-2').replace(/ver-/g, 'ver2-'));
    act(() => {
      view.store.dispatch(setLocation({ pathname: path } as never));
      view.store.dispatch(sessionActions.setSearchSessionId(S));
      view.store.dispatch(
        chatActions.addSharedHistoryMessages({
          messages: processHistoryMessages<HistoryItem>([...history.body.data.messages, ...second]),
          uuid: S,
        }),
      );
    });
    return view;
  }

  it.each([
    [768, PATH, 1],
    [769, PATH, 0],
  ])('width %i on %s: %i graph(s), in the first round block', async (innerWidth, path, graphs) => {
    window.innerWidth = innerWidth;
    const { container } = mountTwoRounds(path);
    await screen.findByText('Verify paper ver-1');
    expect(container.querySelectorAll('.tsr-verifier-round')).toHaveLength(2);
    expect(screen.queryAllByTestId('relation-graph')).toHaveLength(graphs);
    if (graphs) expect(container.querySelector('.tsr-verifier-round')?.contains(screen.getByTestId('relation-graph'))).toBe(true);
  });
});
