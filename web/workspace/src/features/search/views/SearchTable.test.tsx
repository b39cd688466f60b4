import '../../../shell/testing/polyfills';
import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';

import { STORAGE_KEYS, getItem } from '@tessarka/common/storage';
import { pickFixture } from '../../../test/pickFixture';
import { renderPage } from '../../../test/renderPage';
import { useServiceFixtures } from '../../../test/service';
import { SearchTable, type PaperRow } from './SearchTable';

const service = useServiceFixtures();

const row = (id: string, title: string, level = 'perfect'): PaperRow => ({
  nodeId: id,
  matchLevel: level,
  node: { end: { data: { action: title, metadata: { authors: 'A, B', venue: 'Nature', year: 2020 } } } },
});
const ROWS = [row('v-1', 'Graphs for molecules'), row('v-2', 'Partial match', 'partial')];
const bodies = (suffix: string) =>
  service.requests.filter((r) => r.url.pathname.endsWith(suffix)).map((r) => JSON.parse(r.body || 'null'));
const headerOf = (column: string) => document.querySelector<HTMLElement>(`[data-column="${column}"]`)!;

// The page around the table: the task runs until "end task" is pressed.
function Harness() {
  const [pending, setPending] = useState(true);
  return (
    <>
      <button type="button" onClick={() => setPending(false)}>
        end task
      </button>
      <SearchTable sessionId="s-1" rows={ROWS} pending={pending} />
    </>
  );
}

describe('SearchTable', () => {
  it('fills cells through the sanitiser after the task ends, never while it runs', async () => {
    const view = renderPage(<Harness />);
    await waitFor(() => expect(headerOf('method')).toBeTruthy());
    expect(bodies('/search/exa/batch')).toHaveLength(0);
    expect(document.querySelectorAll('.tsr-table-dots').length).toBeGreaterThan(0);
    expect(view.store.getState().chat.verifyCount).toBe(1);
    // The task ends: the same rows and columns now ask for their cells.
    fireEvent.click(screen.getByRole('button', { name: 'end task' }));
    await waitFor(() => expect(bodies('/search/exa/batch')).toHaveLength(1));
    expect(bodies('/search/exa/batch')[0]).toEqual({
      run_ids: ['v-1', 'v-2'],
      fields: [{ table_name: 'method', describe: 'What method does the paper use?' }],
    });
    const cell = await waitFor(() => {
      const found = document.querySelector('.tsr-table-extracted');
      expect(found).toBeTruthy();
      return found as HTMLElement;
    });
    expect(cell.querySelector('strong')?.textContent).toBe('Graph');
    expect(cell.innerHTML).not.toMatch(/onerror|script|javascript:/);
    expect((window as { __pwned?: unknown }).__pwned).toBeUndefined();
    // v-2 got no content: it settles into Retry with the reason, and Retry asks for that row and
    // column alone.
    const retry = await screen.findByRole('button', { name: 'Retry' });
    expect(retry.closest('.ant-table-cell')?.textContent).toBe('The service returned nothing for this paperRetry');
    fireEvent.click(retry);
    await waitFor(() => expect(bodies('/search/exa/batch')).toHaveLength(2));
    expect(bodies('/search/exa/batch')[1]).toEqual({
      run_ids: ['v-2'],
      fields: [{ table_name: 'method', describe: 'What method does the paper use?' }],
    });
  });

  it("a failed batch turns the cells into Retry beside the service's reason", async () => {
    pickFixture(service, 'search-exa-batch-failed');
    renderPage(<SearchTable sessionId="s-1" rows={ROWS} />);
    await waitFor(() => expect(screen.getAllByRole('button', { name: 'Retry' })).toHaveLength(2));
    expect(screen.getAllByRole('button', { name: 'Retry' }).map((button) => button.closest('.ant-table-cell')?.textContent)).toEqual([
      'batch failedRetry',
      'batch failedRetry',
    ]);
  });

  it('an empty cell shows a dash read out as "No value"', async () => {
    renderPage(<SearchTable sessionId="s-1" rows={ROWS} pending />);
    const venue = await waitFor(() => {
      const found = document.querySelector('.ant-table-cell .tsr-table-empty');
      expect(found).toBeTruthy();
      return found as HTMLElement;
    });
    expect(venue.textContent).toBe('—No value');
    expect(venue.querySelector('[aria-hidden="true"]')?.textContent).toBe('—');
  });

  it.each([
    ['a delete the service accepts stays deleted', 'search-exa-column', false],
    ['a delete the service refuses comes back', 'search-exa-column-failed', true],
  ])('%s', async (_name, fixture, back) => {
    pickFixture(service, fixture);
    renderPage(<SearchTable sessionId="s-1" rows={ROWS} />);
    await waitFor(() => expect(headerOf('method')).toBeTruthy());
    fireEvent.click(within(headerOf('method')).getByRole('button', { name: 'Delete column Method' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(bodies('/search/exa/column')).toEqual([{ session_id: 's-1', table_name: 'method' }]));
    await waitFor(() => expect(!!headerOf('method')).toBe(back));
  });

  it('hiding a fixed column is stored and restored from the column menu', async () => {
    renderPage(<SearchTable sessionId="s-1" rows={ROWS} />);
    await waitFor(() => expect(headerOf('venue')).toBeTruthy());
    expect(within(headerOf('title')).queryByRole('button', { name: /Delete column/ })).toBeNull();
    fireEvent.click(within(headerOf('venue')).getByRole('button', { name: 'Delete column Venue' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(headerOf('venue')).toBeNull());
    expect(getItem(STORAGE_KEYS.SEARCH_TABLE_HIDDEN_COLUMNS)).toEqual(['venue']);
    fireEvent.click(screen.getByRole('button', { name: 'Add Custom Column' }));
    expect(screen.getByRole('button', { name: 'Confirm' }).hasAttribute('disabled')).toBe(true);
    fireEvent.click(await screen.findByRole('button', { name: 'Venue' }));
    await waitFor(() => expect(headerOf('venue')).toBeTruthy());
    expect(getItem(STORAGE_KEYS.SEARCH_TABLE_HIDDEN_COLUMNS)).toEqual([]);
  });

  it('a resize handle never narrows a column below 80 px', async () => {
    renderPage(<SearchTable sessionId="s-1" rows={ROWS} />);
    await waitFor(() => expect(headerOf('authors')).toBeTruthy());
    const handle = within(headerOf('authors')).getByRole('separator');
    fireEvent.mouseDown(handle, { clientX: 500 });
    act(() => {
      window.dispatchEvent(new MouseEvent('mousemove', { clientX: 300 }));
      window.dispatchEvent(new MouseEvent('mouseup'));
    });
    const col = await waitFor(() => {
      const cols = [...document.querySelectorAll('col')].map((c) => (c as HTMLElement).style.width);
      expect(cols).toContain('80px');
      return cols;
    });
    expect(col).not.toContain('180px');
  });
});
