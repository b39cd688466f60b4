import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { getItem, STORAGE_KEYS } from '@tessarka/common/storage';
import { holdAnswers, loadFailureCases, storeRenewableSession } from '../../../test/failureForms';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import * as signIn from '../../../entities/user/signIn';
import { setLocation } from '../../route';
import { SharedSearchPage } from './SharedSearchPage';

const service = useServiceFixtures();
const PATH = '/app/shared/share-9f2c';

const SHARED = '/api/v1/search/completion/shared/share-9f2c';
const asked = () => service.requests.filter((r) => r.url.pathname === SHARED).length;
const failedState = () => document.querySelector<HTMLElement>('.tsr-shared-page [data-load-state="failed"]');
const busy = () => document.querySelector('.tsr-shared-page [aria-busy="true"] .ant-skeleton');
// The run's own parts: shown only once the shared search is in (an empty run is not its news).
const runShown = () => document.querySelector('.tsr-shared-page__body');

function mount(user: Record<string, unknown> | null = null) {
  const view = renderPage(<SharedSearchPage />, { path: PATH, route: '/app/shared/:uuid/:slug?', user });
  view.store.dispatch(setLocation({ pathname: PATH } as never));
  return view;
}

describe('SharedSearchPage', () => {
  it('shows the shared verified papers read-only, without votes', async () => {
    const { store } = mount();
    // The verified papers' titles (the workflow panel beside them names the steps too).
    await screen.findAllByText('Verify paper ver-1');
    const titles = [...document.querySelectorAll('.tsr-verifier-item__title')].map((title) => title.textContent);
    expect(titles).toEqual(['Verify paper ver-1']);
    expect(screen.queryByRole('button', { name: 'Like' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Dislike' })).toBeNull();
    // Nothing here acts on a selection: the cards offer none.
    expect(document.querySelector('.tsr-verifier-item')!.querySelector('input[type="checkbox"]')).toBeNull();
    expect(store.getState().session.shared_session_id).toBe('share-9f2c');
    expect(service.requests.some((r) => r.url.pathname.endsWith('/search/completion/shared/share-9f2c'))).toBe(true);
  });

  it('sending signed out starts sign-in and keeps the text', async () => {
    const start = vi.spyOn(signIn, 'signInLogto').mockResolvedValue(undefined);
    mount();
    const field = await screen.findByPlaceholderText('Type your message...');
    fireEvent.change(field, { target: { value: 'graph transformers' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    await waitFor(() => expect(start).toHaveBeenCalledTimes(1));
    expect(getItem(STORAGE_KEYS.LAST_SEARCH)).toBe('graph transformers');
    start.mockRestore();
  });

  it('signed in, sending opens the new session in a new window with the question', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    mount({ sub: 'u-1' });
    const field = await screen.findByPlaceholderText('Type your message...');
    fireEvent.change(field, { target: { value: '  graph transformers ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    await waitFor(() => expect(open).toHaveBeenCalledTimes(1));
    expect(open.mock.calls[0][0]).toBe('/app/search/5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90?q=graph%20transformers');
    expect(open.mock.calls[0][1]).toBe('_blank');
    open.mockRestore();
  });

  it('while the shared search loads: a skeleton in the run\'s place, no empty run; the answer shows its papers', async () => {
    const answer = holdAnswers(service, 'get', SHARED, 'search-share-history');
    mount();
    await waitFor(() => expect(asked()).toBe(1));
    await waitFor(() => expect(busy()).not.toBeNull());
    expect(runShown()).toBeNull();
    expect(failedState()).toBeNull();
    answer();
    await screen.findAllByText('Verify paper ver-1');
    expect(busy()).toBeNull();
    expect(asked()).toBe(1);
  });

  // Every way the shared search's read fails: "Failed to load" with Retry in the run's place (never
  // "Searched 0" and empty steps); a 401 goes through the session's one refresh; Retry reads it once.
  it.each(Object.entries(loadFailureCases(service, 'get', SHARED)))(
    '%s: "Failed to load" with Retry, no empty run; Retry reads it once and shows its papers',
    async (_form, failure) => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      failure.arrange();
      const { store } = mount(storeRenewableSession({ user_id: 'u1', token: 'old' }));
      await waitFor(() => expect(failedState()).not.toBeNull());
      expect(failedState()!.textContent).toMatch(/Failed to load/);
      expect(runShown()).toBeNull();
      expect(busy()).toBeNull();
      expect(screen.queryByText(/Searched/)).toBeNull();
      expect(asked()).toBe(failure.asked);
      expect(service.requests.filter((r) => r.url.pathname === '/api/v1/auth/user/refresh')).toHaveLength(failure.refreshes);
      expect(store.getState().user.user !== null).toBe(failure.signedIn);

      fireEvent.click(within(failedState()!).getByRole('button', { name: 'Retry' }));
      await screen.findAllByText('Verify paper ver-1');
      expect(failedState()).toBeNull();
      expect(asked()).toBe(failure.asked + 1);
    },
  );
});
