import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { StorageTTL } from '@tessarka/common/storage';
import i18n from '../../../i18n';
import { pageFrame } from '../../../test/pageFrame';
import { useServiceFixtures } from '../../../test/service';
import { createSignedInStore, installFakeLocalStore, localItem } from '../../../test/localStore';
import { MyLibrary } from '../../library';
import {
  getLocalBootstrapStatus,
  LOCAL_TRASH_STORAGE_KEY,
  type LocalItemRecord,
} from '../../../entities/localLibrary';
import { Trash } from './Trash';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
  window.localStorage.clear();
});

vi.setConfig({ testTimeout: 180_000 });
const slow = { timeout: 45_000 };

function renderAt(store: ReturnType<typeof createSignedInStore>, path: string) {
  render(
    <Routes>
      <Route path="/app/library/trash" element={<Trash />} />
      <Route path="/app/library" element={<MyLibrary />} />
    </Routes>,
    { wrapper: pageFrame(store, path) },
  );
}

const rowWith = (text: string) => screen.getAllByRole('row').find((row) => row.textContent?.includes(text)) as HTMLElement;

describe('the trash', () => {
  it('an imported item deleted from the library is listed in Trash and restored to the library', async () => {
    const user = userEvent.setup();
    const local = installFakeLocalStore([localItem('zotero:1:A', { title: 'Only title' })]);
    const store = createSignedInStore();
    await store.dispatch(getLocalBootstrapStatus('u1'));
    renderAt(store, '/app/library');
    await waitFor(() => expect(rowWith('Only title')).toBeTruthy(), slow);
    await user.click(within(rowWith('Only title')).getByRole('button', { name: 'Delete' }));
    await user.click(await screen.findByRole('button', { name: 'Confirm' }, slow));
    await waitFor(() => expect(local.items.find((item) => item.id === 'zotero:1:A')?.isDeleted).toBe(true), slow);
    // The service was not asked to delete what it does not know, and the id is kept for the trash.
    expect(service.requests.some((request) => request.url.pathname === '/api/v1/kb/items/batch/delete')).toBe(false);
    expect(StorageTTL.get(LOCAL_TRASH_STORAGE_KEY)).toEqual({ u1: ['zotero:1:A'] });
    cleanup();

    renderAt(store, '/app/library/trash');
    await waitFor(() => expect(rowWith('Only title')).toBeTruthy(), slow);
    expect(rowWith('A trashed paper')).toBeTruthy();
    await user.click(within(rowWith('Only title')).getByRole('checkbox'));
    await user.click(screen.getByRole('button', { name: 'Restore' }));
    await screen.findByText('Restored', undefined, slow);
    const written = local.calls.filter(([name]) => name === 'upsert_local_items').at(-1)?.[1]?.records as LocalItemRecord[];
    expect(written).toMatchObject([{ id: 'zotero:1:A', title: 'Only title', isDeleted: false }]);
    // Only the service's own items go to its restore: here none.
    expect(service.requests.some((request) => request.url.pathname.endsWith('/items/batch/restore'))).toBe(false);
    await waitFor(() => expect(screen.queryAllByRole('row').some((row) => row.textContent?.includes('Only title'))).toBe(false), slow);
    expect(StorageTTL.get(LOCAL_TRASH_STORAGE_KEY)).toEqual({ u1: [] });
    cleanup();

    renderAt(store, '/app/library');
    await waitFor(() => expect(rowWith('Only title')).toBeTruthy(), slow);
  });

  // The component kit spaces a two-character Chinese label on a button.
  it.each([
    ['en', 'Restore', 'Restore failed'],
    ['zh', '恢 复', '恢复失败'],
  ])('an imported item whose record is gone is not restored, and the page says so (%s)', async (language, button, text) => {
    await i18n.changeLanguage(language);
    try {
      const user = userEvent.setup();
      const local = installFakeLocalStore([localItem('zotero:1:A', { title: 'Only title', isDeleted: true })]);
      StorageTTL.set(LOCAL_TRASH_STORAGE_KEY, { u1: ['zotero:1:A'] });
      const store = createSignedInStore();
      renderAt(store, '/app/library/trash');
      await waitFor(() => expect(rowWith('Only title')).toBeTruthy(), slow);
      local.fail.get_local_item_detail = 'no such item';
      await user.click(within(rowWith('Only title')).getByRole('checkbox'));
      await user.click(screen.getByRole('button', { name: button }));
      expect(await screen.findByText(text, undefined, slow)).toBeTruthy();
      expect(local.calls.some(([name]) => name === 'upsert_local_items')).toBe(false);
    } finally {
      await i18n.changeLanguage('en');
    }
  });

  it('a service item in the trash is restored by the service', async () => {
    const user = userEvent.setup();
    const store = createSignedInStore();
    renderAt(store, '/app/library/trash');
    await waitFor(() => expect(rowWith('A trashed paper')).toBeTruthy(), slow);
    expect(store.getState().trash.items?.items).toMatchObject([{ id: 'srv-8' }]);
    await user.click(within(rowWith('A trashed paper')).getByRole('checkbox'));
    await user.click(screen.getByRole('button', { name: 'Restore' }));
    await screen.findByText('Restored', undefined, slow);
    const restores = service.requests.filter((request) => request.url.pathname === '/api/v1/kb/trash/trash/items/batch/restore');
    expect(restores.map((request) => JSON.parse(request.body))).toEqual([{ item_ids: ['srv-8'] }]);
  });
});
