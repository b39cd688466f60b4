import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http } from 'msw';
import { Route, Routes } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { removeDesktopGlobals } from '../../../desktop/testBridge';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { pageFrame } from '../../../test/pageFrame';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../../test/service';
import { createSignedInStore, installFakeLocalStore, localItem } from '../../collection/testLocalStore';
import { getLocalBootstrapStatus } from '../../localDb/localDbSlice';
import { MyLibrary } from './MyLibrary';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

function renderLibrary(store = createSignedInStore(), path = '/app/library') {
  render(
    <Routes>
      <Route path="/app/library" element={<MyLibrary />} />
      <Route path="/app/library/:libraryId" element={<MyLibrary />} />
    </Routes>,
    { wrapper: pageFrame(store, path) },
  );
  return store;
}

const rowTitles = () =>
  screen
    .queryAllByRole('row')
    .slice(1)
    .map((row) => within(row).queryAllByRole('cell')[1]?.textContent ?? '');

// antd's table renders slowly in jsdom on a loaded machine.
vi.setConfig({ testTimeout: 90_000 });
const slow = { timeout: 45_000 };

describe('the library screen', () => {
  it('a browser user gets the library from the service', async () => {
    renderLibrary();
    await waitFor(() => expect(rowTitles()).toEqual(['Attention Is All You Need', 'Deep Residual Learning']), slow);
    expect(screen.getByRole('heading', { name: 'My Library' })).toBeTruthy();
  });

  it('a desktop user with an imported library sees the local rows before the service answers', async () => {
    installFakeLocalStore([localItem('zotero:1:A', { title: 'A local paper' })]);
    let release: () => void = () => undefined;
    const gate = new Promise<void>((go) => (release = go));
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, async () => {
        await gate;
        return fixtureResponse(fixtureByName('library-items-page'));
      }),
    );
    const store = createSignedInStore();
    await store.dispatch(getLocalBootstrapStatus('u1'));
    renderLibrary(store);
    await waitFor(() => expect(rowTitles()).toEqual(['A local paperZotero']), slow);
    release();
    await waitFor(() => expect(rowTitles()).toEqual(['A local paperZotero', 'Attention Is All You Need', 'Deep Residual Learning']), slow);
  });

  it('a finished upload reloads the list', async () => {
    renderLibrary();
    await waitFor(() => expect(rowTitles()).toHaveLength(2), slow);
    const before = service.requests.length;
    getGlobalEventBus().emit(EVENT_BUS_KEY.uploadAttachmentSuccess);
    await waitFor(() => expect(service.requests.length).toBeGreaterThan(before), slow);
  });

  it('checked rows are deleted after the confirmation', async () => {
    const user = userEvent.setup();
    renderLibrary();
    await waitFor(() => expect(rowTitles()).toHaveLength(2), slow);
    await user.click(within(screen.getAllByRole('row')[1]).getByRole('checkbox'));
    await user.click(within(document.querySelector('header') as HTMLElement).getByRole('button', { name: /Delete/ }));
    await user.click(await screen.findByRole('button', { name: 'Confirm' }, slow));
    await waitFor(() => {
      const deletes = service.requests.filter((request) => request.url.pathname === '/api/v1/kb/items/batch/delete');
      expect(deletes.map((request) => JSON.parse(request.body))).toEqual([{ item_ids: ['srv-1'] }]);
    }, slow);
  });
});
