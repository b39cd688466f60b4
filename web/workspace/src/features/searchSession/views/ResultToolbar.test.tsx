import '../../../i18n';

import { configureStore } from '@reduxjs/toolkit';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { http } from 'msw';
import { Provider } from 'react-redux';
import { describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { fixtureResponse, SERVICE_BASE, useServiceFixtures } from '../../../test/service';
import type { Cell, CellMap } from '../../search';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { rootReducer } from '../../../app/store/createAppStore';
// The project dialogs open on the detached store, which the program makes at start-up.
import '../../../app/store/detachedStore';
import type { EventNode } from '../../../entities/chat';
import { ResultToolbar } from './ResultToolbar';

const service = useServiceFixtures();

const row = (id: string, metadata: Record<string, unknown>): EventNode => ({
  runId: id,
  depth: 2,
  children: [],
  end: { event: 'onAgentEnd', name: 'verification', metadata: {}, data: { action: `Paper ${id}`, content: `About ${id}`, metadata } },
});
const rows = [row('a', { pdf_url: 'https://x/a.pdf' }), row('b', {}), row('c', {})];

function mount(selected: string[], getColumns?: () => CellMap) {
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
      <ResultToolbar rows={rows} getColumns={getColumns} />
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

  it('adds the chosen papers to a project in parallel, each with its own extracted cells', async () => {
    const cell = (runId: string, name: string, status: Cell['status'], content?: string): [string, Cell] => [
      name,
      { status, runId, table_name: name, describe: `Prompt ${name}`, content },
    ];
    const cells: CellMap = new Map([
      ['a', new Map([cell('a', 'Method', 'success', '<b>GNN</b>'), cell('a', 'Dataset', 'error')])],
      ['c', new Map([cell('c', 'Method', 'success', 'not chosen')])],
    ]);
    // The second paper is refused; the count names only the one that went in.
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/kb/items/import/project`, async ({ request }) => {
        const body = (await request.clone().json()) as { paper: { data: { id: string } } };
        service.requests.push({ method: 'POST', url: new URL(request.url), headers: {}, body: JSON.stringify(body) });
        return fixtureResponse(fixtureByName(body.paper.data.id === 'b' ? 'project-import-paper-failed' : 'project-import-paper'));
      }),
    );
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    rows[0].end!.data!.metadata = { id: 'a', pdf_url: 'https://x/a.pdf' };
    rows[1].end!.data!.metadata = { id: 'b' };
    const store = mount(['a', 'b'], () => cells);

    fireEvent.click(screen.getByRole('button', { name: 'Add to projects' }));
    const dialog = await screen.findByRole('dialog', {}, { timeout: 10_000 });
    fireEvent.click(await within(dialog).findByText('Graph learning', {}, { timeout: 10_000 }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Add to Project' }));

    // The shared machine can be slow: the waits below allow for it.
    const slow = { timeout: 10_000 };
    expect(await screen.findByText('Successfully imported 1 data, 1 failed', {}, slow)).toBeTruthy();
    const imports = service.requests.filter((r) => r.url.pathname.endsWith('/kb/items/import/project')).map((r) => JSON.parse(r.body));
    expect(imports).toEqual([
      {
        collection_id: 'p2',
        paper: { data: { id: 'a', pdf_url: 'https://x/a.pdf' }, type: 'deep_search' },
        columns: [
          { table_name: 'Method', describe: 'Prompt Method', content: '<b>GNN</b>' },
          { table_name: 'Dataset', describe: 'Prompt Dataset', content: '' },
        ],
      },
      { collection_id: 'p2', paper: { data: { id: 'b' }, type: 'deep_search' }, columns: [] },
    ]);
    await waitFor(() => expect(store.getState().quickSearch.selectedSearchResults).toEqual([]), slow);
    expect(logged.mock.calls.some(([text]) => text === 'Failed to add to project:')).toBe(true);
    logged.mockRestore();
  });
});
