import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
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
import { FILE_METADATA_OWNER_KEY, STORAGE_KEYS, StorageTTL } from '../../../lib/storage';
import { OPEN_MOBILE_RECENT_EVENT } from '../../../shell/layouts/SideBarLayout';
import { H5FileMetadata } from './H5FileMetadata';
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

describe('a review of a collection', () => {
  it('with nothing checked takes the collection rows, fetched without touching the table', async () => {
    const user = userEvent.setup();
    service.answerWithFixture('project-survey-session');
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const store = renderLibrary(createSignedInStore(), '/app/library/col-9');
    await waitFor(() => expect(rowTitles()).toHaveLength(1), slow);
    const shown = store.getState().collection.dataSource;
    await user.click(screen.getByRole('button', { name: /Literature Review/ }));
    await waitFor(() => expect(open).toHaveBeenCalledWith('/app/library/survey/ss-new', '_blank'), slow);
    const fetches = service.requests.filter((request) => request.url.pathname === '/api/v1/kb/collections/col-9/items');
    expect(fetches).toHaveLength(2);
    expect(JSON.parse(window.localStorage.getItem('libraryToSurveyId') ?? '[]')).toEqual(['srv-3']);
    expect(store.getState().collection.dataSource).toBe(shown);
  });
});

describe('the library in a narrow window', () => {
  const wide = window.innerWidth;
  afterEach(() => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: wide });
    window.localStorage.clear();
  });

  it('lists the items with a way out, and an item opens its details with the rows handed over', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 700 });
    const user = userEvent.setup();
    const opened = vi.fn();
    window.addEventListener(OPEN_MOBILE_RECENT_EVENT, opened);
    const store = createSignedInStore();
    render(
      <Routes>
        <Route path="/app/library" element={<MyLibrary />} />
        <Route path="/app/library/metadata/:fileId" element={<H5FileMetadata />} />
      </Routes>,
      { wrapper: pageFrame(store, '/app/library') },
    );
    const entry = await screen.findByRole('button', { name: /Deep Residual Learning/ }, slow);
    // No table and no header toolbar: the list, under a bar with the navigation button.
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.getByRole('heading', { name: 'My Library' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Open navigation' }));
    expect(opened).toHaveBeenCalledOnce();
    window.removeEventListener(OPEN_MOBILE_RECENT_EVENT, opened);

    await user.click(entry);
    const handed = StorageTTL.get<{ id: string; children?: { id: string }[] }[]>(STORAGE_KEYS.FILE_METADATA);
    expect(handed?.map((row) => row.id)).toEqual(['srv-1', 'srv-2']);
    expect(handed?.[0].children?.map((child) => child.id)).toEqual(['srv-1-pdf']);
    // The details page names the item from the rows at once, marks itself their owner and asks for the detail.
    await screen.findByRole('heading', { name: 'Deep Residual Learning' }, slow);
    expect(typeof StorageTTL.get(FILE_METADATA_OWNER_KEY)).toBe('string');
    await waitFor(() => expect(service.requests.some((request) => request.url.pathname === '/api/v1/kb/items/srv-2')).toBe(true), slow);
    cleanup();
    // Leaving the page removes the rows and the mark, after the current turn.
    await waitFor(() => expect(StorageTTL.get(STORAGE_KEYS.FILE_METADATA)).toBeNull());
    expect(StorageTTL.get(FILE_METADATA_OWNER_KEY)).toBeNull();
  });

  it('leaves the rows to a newer details page that took them over', async () => {
    StorageTTL.set(STORAGE_KEYS.FILE_METADATA, [{ id: 'srv-1', title: 'Attention Is All You Need', children: [] }]);
    const store = createSignedInStore();
    render(
      <Routes>
        <Route path="/app/library/metadata/:fileId" element={<H5FileMetadata />} />
      </Routes>,
      { wrapper: pageFrame(store, '/app/library/metadata/srv-1') },
    );
    await screen.findByRole('heading', { name: 'Attention Is All You Need' }, slow);
    await waitFor(() => expect(service.requests.length).toBeGreaterThan(0), slow);
    cleanup();
    StorageTTL.set(FILE_METADATA_OWNER_KEY, 'a newer page');
    await new Promise<void>((done) => window.setTimeout(done, 0));
    expect(StorageTTL.get(STORAGE_KEYS.FILE_METADATA)).not.toBeNull();
  });
});
