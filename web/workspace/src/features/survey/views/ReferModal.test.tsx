import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Provider } from 'react-redux';
import { describe, expect, it, vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { createAppStore } from '../../../app/store/createAppStore';
import { useServiceFixtures } from '../../../test/service';
import { ReferModal, looksLikeCitation } from './ReferModal';

const service = useServiceFixtures();
// The kit's dialogs are slow to render in jsdom on a busy machine.
const slow = { timeout: 10_000 };

const click = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));

describe('reference dialog', () => {
  it.each([
    ['Smith, J. (2020) Deep nets. Journal X.', true],
    ['Smith J 2020. Deep nets In Proceedings', true],
    ['Deep nets', false],
  ])('looksLikeCitation(%s) = %s', (text, expected) => {
    expect(looksLikeCitation(text)).toBe(expected);
  });

  it('ReferModal looks a citation up and offers the paper to the library', async () => {
    const { store } = createAppStore();
    const emitted = vi.fn();
    const sub = getGlobalEventBus().subscribe(EVENT_BUS_KEY.openMoveLibsModal, emitted);
    const onCancel = vi.fn();
    render(
      <Provider store={store}>
        <ReferModal open title="Smith, J. (2020) Deep nets. Journal X." onCancel={onCancel} />
      </Provider>,
    );
    await waitFor(() => expect(screen.getByText('J. Smith / A. Reader Journal X 2020')).toBeTruthy(), slow);
    expect(JSON.parse(service.lastRequest().body)).toEqual({ title: 'Smith, J. (2020) Deep nets. Journal X.' });
    expect(screen.getByText('0 quotes')).toBeTruthy();
    // Its citation dialog opens above it.
    click('Cite');
    const wraps = () => [...document.querySelectorAll<HTMLElement>('.ant-modal-wrap')].map((wrap) => wrap.style.zIndex);
    await waitFor(() => expect(wraps()).toContain('1001'), slow);
    click('Add to Library');
    expect(emitted).toHaveBeenCalledWith(
      expect.objectContaining({ source: 'search', type: 'text', title: 'Deep nets', metadata: { source: 'openalex' } }),
    );
    expect(onCancel).toHaveBeenCalled();
    sub.unsubscribe();
  });

  it.each([
    ['https://example.org/paper', true],
    ['javascript:alert(1)', false],
    ['data:text/html,x', false],
  ])('ReferModal links the title to %s only when it is a web address (%s)', (url, linked) => {
    const { store } = createAppStore();
    render(
      <Provider store={store}>
        <ReferModal open paper={{ title: 'Deep nets', meta: { url } }} />
      </Provider>,
    );
    const link = screen.getByText('Deep nets').closest('a');
    expect(link?.getAttribute('href') ?? null).toBe(linked ? url : null);
  });

  it('ReferModal without paper or title shows the empty state; bare words are not looked up', async () => {
    const { store } = createAppStore();
    const view = render(
      <Provider store={store}>
        <ReferModal open />
      </Provider>,
    );
    expect(screen.getByText(/Unable to auto-match paper information/)).toBeTruthy();
    view.rerender(
      <Provider store={store}>
        <ReferModal open title="Deep nets" />
      </Provider>,
    );
    expect(screen.getByText('Deep nets')).toBeTruthy();
    expect(service.requests).toHaveLength(0);
  });
});
