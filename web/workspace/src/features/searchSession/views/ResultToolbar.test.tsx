import '../../../i18n';

import { configureStore } from '@reduxjs/toolkit';
import { fireEvent, render, screen } from '@testing-library/react';
import { Provider } from 'react-redux';
import { describe, expect, it, vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { rootReducer } from '../../../store/createAppStore';
import type { EventNode } from '../../chat/eventTree';
import { ResultToolbar } from './ResultToolbar';

const row = (id: string, metadata: Record<string, unknown>): EventNode => ({
  runId: id,
  depth: 2,
  children: [],
  end: { event: 'onAgentEnd', name: 'verification', metadata: {}, data: { action: `Paper ${id}`, content: `About ${id}`, metadata } },
});
const rows = [row('a', { pdf_url: 'https://x/a.pdf' }), row('b', {}), row('c', {})];

function mount(selected: string[]) {
  const initial = rootReducer(undefined, { type: 'test/init' });
  const store = configureStore({
    reducer: rootReducer,
    preloadedState: {
      ...initial,
      user: { ...initial.user, user: { sub: 'u1' } },
      quickSearch: { ...initial.quickSearch, selectedSearchResults: selected, searchLayout: 'list' },
    } as never,
    middleware: (getDefault) => getDefault({ serializableCheck: false }),
  });
  render(
    <Provider store={store}>
      <ResultToolbar rows={rows} />
    </Provider>,
  );
  return store;
}

describe('result toolbar', () => {
  it.each([
    [[], false, false, null],
    [['b'], false, true, '1 selected'],
    [['a', 'b', 'c'], true, false, '3 selected'],
  ])('selection %j: checked %s, indeterminate %s', (selected, checked, indeterminate, count) => {
    mount(selected);
    const box = screen.getByRole('checkbox', { name: 'Select all' }) as HTMLInputElement;
    expect(box.checked).toBe(checked);
    expect(box.closest('.ant-checkbox')?.classList.contains('ant-checkbox-indeterminate')).toBe(indeterminate);
    if (count) expect(screen.getByText(count)).toBeTruthy();
    else expect(screen.queryByText('Add to Library')).toBeNull();
  });

  it('selects all, then sends the chosen papers to the move dialog and clears the selection', () => {
    const store = mount([]);
    fireEvent.click(screen.getByRole('checkbox', { name: 'Select all' }));
    expect(store.getState().quickSearch.selectedSearchResults).toEqual(['a', 'b', 'c']);
    const seen = vi.fn();
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.openMoveLibsModal, seen);
    fireEvent.click(screen.getByRole('button', { name: 'Add to Library' }));
    subscription.unsubscribe();
    const payload = seen.mock.calls[0][0] as { isBatch: boolean; params: Array<{ type: string; title: string }> };
    expect(payload.isBatch).toBe(true);
    expect(payload.params.map((p) => `${p.type}:${p.title}`)).toEqual(['url:Paper a', 'text:Paper b', 'text:Paper c']);
    expect(store.getState().quickSearch.selectedSearchResults).toEqual([]);
  });

  it('switches the layout', () => {
    const store = mount([]);
    fireEvent.click(screen.getByRole('button', { name: 'Table' }));
    expect(store.getState().quickSearch.searchLayout).toBe('table');
  });
});
