// Items imported from Zotero as the desktop user meets them on the library screen: their years in
// the table, the date in their details, and an import's result message, over the local store
// behind the bridge and the recorded service.
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { pageFrame } from '../../../test/pageFrame';
import { useServiceFixtures } from '../../../test/service';
import { createSignedInStore, installFakeLocalStore, localItem } from '../../../test/localStore';
import { getLocalBootstrapStatus, type LocalItemRecord } from '../../../entities/localLibrary';
import { MyLibrary } from './MyLibrary';

useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

// antd's table renders slowly in jsdom on a loaded machine.
vi.setConfig({ testTimeout: 180_000 });
const slow = { timeout: 45_000 };

// Records as the import writes them: Zotero's fields in the raw JSON, the year the import read from
// the date (Zotero's stored form "2019-03-00 2019-03", a plain date, none).
const zotero = (key: string, title: string, date: string | null, year: string | null): LocalItemRecord =>
  localItem(`zotero:1:${key}`, {
    title,
    year,
    zoteroItemKey: key,
    rawZoteroJson: JSON.stringify({ authors: [], fields: date ? { date, title } : { title }, itemID: 1, itemType: 'journalArticle', key, libraryID: 1 }),
  });
const IMPORTED = [
  zotero('AAAA1111', 'Deep Learning for Proteins', '2019-03-00 2019-03', '2019'),
  zotero('BBBB2222', 'Paper number 1', '1991-02-01', '1991'),
  zotero('CCCC3333', 'Undated notes', null, null),
];

function renderLibrary(store: ReturnType<typeof createSignedInStore>) {
  render(
    <Routes>
      <Route path="/app/library" element={<MyLibrary />} />
    </Routes>,
    { wrapper: pageFrame(store, '/app/library') },
  );
}

/** The Year cell of the row with the title. */
const yearOf = (title: string) => {
  const row = screen.getAllByRole('row').find((candidate) => candidate.textContent?.includes(title)) as HTMLElement;
  const yearColumn = screen.getAllByRole('columnheader').findIndex((header) => header.textContent?.includes('Year'));
  return within(row).getAllByRole('cell')[yearColumn].textContent;
};

describe('imported items on the library screen', () => {
  it('each row shows the year of its record, and the details its date', async () => {
    const user = userEvent.setup();
    installFakeLocalStore(IMPORTED);
    const store = createSignedInStore();
    await store.dispatch(getLocalBootstrapStatus('u1'));
    renderLibrary(store);
    await waitFor(() => expect(screen.getByText('Undated notes')).toBeTruthy(), slow);
    expect([yearOf('Deep Learning for Proteins'), yearOf('Paper number 1'), yearOf('Undated notes')]).toEqual(['2019', '1991', '']);
    // The service's own rows keep theirs.
    await waitFor(() => expect(yearOf('Attention Is All You Need')).toBe('2017'), slow);

    const row = screen.getAllByRole('row').find((candidate) => candidate.textContent?.includes('Deep Learning for Proteins')) as HTMLElement;
    await user.click(within(row).getByRole('button', { name: 'Details' }));
    const drawer = await screen.findByRole('dialog', {}, slow);
    const dateCell = await within(drawer).findByText('Date', {}, slow);
    expect(dateCell.closest('tr')?.textContent).toContain('2019-03');
    expect(drawer.textContent).not.toContain('2019-03-00');
  });

  it('an import reports its true counts and lists what it wrote', async () => {
    const user = userEvent.setup();
    StorageTTL.set(STORAGE_KEYS.ZOTERO_AVAILABILITY, { isRunning: false, hasDatabase: true, isAvailable: true, resolvedDbPath: '/z.sqlite', lastCheckedAt: '' });
    const local = installFakeLocalStore();
    // The import of a library with two titled items (one without a PDF, one whose PDF could not be
    // copied) and one without a title: each counted once.
    const original = window.__TESSARKA__!.core!.invoke!;
    window.__TESSARKA__!.core!.invoke = (async (name: string, args?: Record<string, unknown>) => {
      if (name !== 'import_zotero_sqlite') return original(name, args);
      local.items.push(IMPORTED[0], IMPORTED[1]);
      return { jobId: 'j', accountId: 'u1', targetLibraryId: '__root__', resolvedDbPath: '/z.sqlite', importedCount: 2, skippedCount: 1, failedCount: 1 };
    }) as typeof original;
    const store = createSignedInStore();
    renderLibrary(store);
    await waitFor(() => expect(screen.getByText('Attention Is All You Need')).toBeTruthy(), slow);
    await user.click(screen.getByRole('button', { name: /Add/ }));
    await user.click(await screen.findByRole('menuitem', { name: 'Import Zotero' }, slow));
    expect(await screen.findByText('Imported metadata for 2 item(s), 1 file(s) failed, 1 skipped', {}, slow)).toBeTruthy();
    await waitFor(() => expect(screen.getByText('Paper number 1')).toBeTruthy(), slow);
    expect([yearOf('Deep Learning for Proteins'), yearOf('Paper number 1')]).toEqual(['2019', '1991']);
  });
});
