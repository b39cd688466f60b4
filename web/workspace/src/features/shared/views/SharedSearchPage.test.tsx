import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';

import { getItem, STORAGE_KEYS } from '@tessarka/common/storage';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import * as signIn from '../../../entities/user/signIn';
import { setLocation } from '../../route/routeSlice';
import { SharedSearchPage } from './SharedSearchPage';

const service = useServiceFixtures();
const PATH = '/app/shared/share-9f2c';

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
});
