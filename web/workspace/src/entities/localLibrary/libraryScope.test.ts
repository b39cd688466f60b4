import { http } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { createAppStore } from '../../app/store/createAppStore';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../test/service';
import { bootstrapLibraryScope, loadLibraryScope, type LoadLibraryScopeOptions } from './libraryScope';
import { installFakeLocalStore, localFile, localItem } from '../../test/localStore';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

const base: LoadLibraryScopeOptions = {
  accountId: 'u1',
  page: 1,
  pageSize: 100,
  searchParams: null,
  localFirst: true,
  initialSyncCompleted: true,
};

/** Holds the library page answer back until `release`; `asked` tells whether the request came. */
function holdLibraryAnswer(name = 'library-items-page') {
  let release: () => void = () => undefined;
  const gate = new Promise<void>((go) => (release = go));
  const seen = Object.assign(() => release(), { asked: false });
  service.server.use(
    http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, async () => {
      seen.asked = true;
      await gate;
      return fixtureResponse(fixtureByName(name));
    }),
  );
  return seen;
}

const ids = (state: ReturnType<ReturnType<typeof createAppStore>['store']['getState']>) =>
  state.collection.dataSource?.items.map((row) => row.id) ?? null;

describe('loading a library scope', () => {
  it('shows the local page before the service answers, then the local page read again', async () => {
    const local = installFakeLocalStore([localItem('zotero:1:A'), localItem('zotero:1:B')], [localFile('zotero-file:x', 'zotero:1:A')]);
    const release = holdLibraryAnswer();
    const { store } = createAppStore();
    const done = store.dispatch(bootstrapLibraryScope(base));
    await vi.waitFor(() => expect(ids(store.getState())).toEqual(['zotero:1:A', 'zotero:1:B']), { timeout: 15_000 });
    expect(store.getState().collection.tableLoading).toBe(false);
    expect(store.getState().collection.dataSource?.items[0].children?.[0]).toMatchObject({
      id: 'zotero-file:x',
      parent_item_id: 'zotero:1:A',
      title: 'paper.pdf',
      source_origin: 'local_import',
    });
    release();
    const shown = await done;
    // The service's two top rows were written and now come back from the local store as well.
    expect(ids(store.getState())).toEqual(['zotero:1:A', 'zotero:1:B', 'srv-1', 'srv-2']);
    expect(shown?.total).toBe(4);
    expect(store.getState().collection.collectionPagination).toEqual({ page: 1, page_size: 100, total: 4, total_pages: 1 });
    expect(local.libraries).toMatchObject([{ id: '__root__', name: 'My Library', origin: 'server' }]);
    const written = local.items.find((item) => item.id === 'srv-1');
    expect(written).toMatchObject({ serverId: 'srv-1', year: '2017', authorsJson: '["A. Vaswani"]', origin: 'server', isDeleted: false });
    expect(JSON.parse(written?.rawServerJson ?? '{}').children[0]).toMatchObject({ id: 'srv-1-pdf', source_origin: 'remote' });
    expect(local.items.some((item) => item.id === 'srv-1-pdf')).toBe(false);
  });

  it('a local store larger than a page paints its first page before the read of every local-only item', async () => {
    const items = Array.from({ length: 101 }, (_, i) => localItem(`zotero:1:${i}`));
    const local = installFakeLocalStore(items);
    local.holdFromRead = 2;
    holdLibraryAnswer();
    const { store } = createAppStore();
    void store.dispatch(bootstrapLibraryScope(base));
    await vi.waitFor(() => expect(ids(store.getState())).toHaveLength(100), { timeout: 15_000 });
    expect(ids(store.getState())?.[0]).toBe('zotero:1:0');
    expect(store.getState().collection.tableLoading).toBe(false);
    expect(store.getState().collection.collectionPagination).toMatchObject({ page: 1, total: 101 });
    // The read of the local-only items answers: the one the page lacked joins it.
    local.release();
    await vi.waitFor(() => expect(ids(store.getState())).toHaveLength(101), { timeout: 15_000 });
    expect(ids(store.getState())?.[0]).toBe('zotero:1:100');
  });

  it.each([
    ['page 2', { page: 2 }, false, ['srv-1', 'srv-2'], true],
    ['a page size of 50', { pageSize: 50 }, true, ['zotero:1:A', 'srv-1', 'srv-2'], true],
    ['a search the imported item does not answer', { searchParams: { keyword: 'x' } }, false, ['srv-1', 'srv-2'], true],
    ['a search the imported item answers', { searchParams: { keyword: 'TITLE' } }, false, ['zotero:1:A', 'srv-1', 'srv-2'], true],
    ['a silent load', { silent: true }, true, ['srv-1', 'srv-2'], false],
    ['no initial sync', { initialSyncCompleted: false }, true, ['srv-1', 'srv-2'], false],
    ['not local-first', { localFirst: false }, true, ['zotero:1:A', 'srv-1', 'srv-2'], true],
  ] as [string, Partial<LoadLibraryScopeOptions>, boolean, string[], boolean][])(
    '%s takes the service page, with the items only this machine has',
    async (_name, over, writes, shownIds, readsLocal) => {
      const local = installFakeLocalStore([localItem('zotero:1:A')]);
      const { store } = createAppStore();
      const page = await store.dispatch(loadLibraryScope({ ...base, ...over }));
      const matching = shownIds.includes('zotero:1:A') || over.page === 2 ? 1 : 0;
      expect(page?.items.map((row) => row.id)).toEqual(over.page === 2 ? ['srv-1', 'srv-2'] : shownIds);
      // The service page alone is read for a silent load or before the initial import.
      const reads = local.calls.filter(([name]) => name === 'get_local_items');
      expect(reads.length > 0).toBe(readsLocal);
      // No local-first page is read: only the whole scope, for its local-only items.
      for (const [, args] of reads) expect(args).toMatchObject({ page: 1, pageSize: 1000 });
      expect(local.calls.some(([name]) => name === 'upsert_local_items')).toBe(writes);
      expect(ids(store.getState())).toEqual(over.silent ? null : page?.items.map((row) => row.id));
      if (!over.silent) expect(store.getState().collection.collectionPagination.total).toBe(2 + (readsLocal ? matching : 0));
      const query = service.lastRequest().url.searchParams;
      expect(query.get('page')).toBe(String(over.page ?? 1));
    },
  );

  it('a sort by title keeps the imported items, merged into the service rows by title', async () => {
    installFakeLocalStore([
      localItem('zotero:1:A', { title: 'Computing Machinery and Intelligence' }),
      localItem('zotero:1:B', { title: 'Zettelkasten notes' }),
      localItem('srv-9', { origin: 'server', serverId: 'srv-9', title: 'A service copy', syncStatus: 'synced' }),
    ]);
    const { store } = createAppStore();
    const page = await store.dispatch(loadLibraryScope({ ...base, localFirst: false, sortBy: 'title', sortOrder: 'asc' }));
    const query = service.lastRequest().url.searchParams;
    expect([query.get('sort_by'), query.get('sort_order'), query.get('page'), query.get('page_size')]).toEqual(['title', 'asc', '1', '100']);
    expect(page?.items.map((row) => row.title)).toEqual([
      'Attention Is All You Need',
      'Computing Machinery and Intelligence',
      'Deep Residual Learning',
      'Zettelkasten notes',
    ]);
    expect(page?.items[1]).toMatchObject({ source_origin: 'local_import' });
    expect(store.getState().collection.collectionPagination).toMatchObject({ page: 1, total: 4 });
  });

  it('a local-only load never asks the service; with an empty store the table ends empty', async () => {
    installFakeLocalStore([]);
    const { store } = createAppStore();
    await expect(store.dispatch(loadLibraryScope({ ...base, localOnly: true }))).resolves.toBeUndefined();
    expect(service.requests).toHaveLength(0);
    expect(store.getState().collection).toMatchObject({ dataSource: null, tableLoading: false });
  });

  it('local-only without the initial sync asks the service as usual', async () => {
    installFakeLocalStore([]);
    const { store } = createAppStore();
    await store.dispatch(loadLibraryScope({ ...base, localOnly: true, initialSyncCompleted: false }));
    expect(service.requests).toHaveLength(1);
  });

  it('a shadow and its server copy on one page show as one row', async () => {
    const copyJson = JSON.stringify({ id: 'srv-5', title: 'Server title', attachment_count: 0 });
    installFakeLocalStore([
      localItem('zotero:1:S', { serverId: 'srv-5', title: 'Local title' }),
      localItem('srv-5', { origin: 'server', serverId: 'srv-5', rawServerJson: copyJson, syncStatus: 'synced' }),
      localItem('zotero:1:T', { rawServerJson: '{not json' }),
    ]);
    const { store } = createAppStore();
    const page = await store.dispatch(loadLibraryScope({ ...base, localOnly: true }));
    expect(page?.items.map((row) => [row.id, row.title, row.source_origin])).toEqual([
      ['srv-5', 'Server title', 'local_import'],
      ['zotero:1:T', 'Title zotero:1:T', 'local_import'],
    ]);
    expect(page?.total).toBe(2);
  });

  it('an unauthorized answer calls back and stops loading', async () => {
    installFakeLocalStore([]);
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, () => fixtureResponse(fixtureByName('library-items-unauthorized'))),
    );
    const onUnauthorized = vi.fn();
    const { store } = createAppStore();
    await expect(store.dispatch(loadLibraryScope({ ...base, onUnauthorized }))).resolves.toBeUndefined();
    expect(onUnauthorized).toHaveBeenCalledOnce();
    expect(store.getState().collection.tableLoading).toBe(false);
  });

  it('a collection page is written under its scope with the loaded name', async () => {
    const local = installFakeLocalStore([]);
    const { store } = createAppStore();
    await store.dispatch(loadLibraryScope({ ...base, libraryId: 'col-9', initialSyncCompleted: false }));
    expect(service.lastRequest().url.pathname).toBe('/api/v1/kb/collections/col-9/items');
    expect(local.libraries).toMatchObject([{ id: 'col-9', name: 'Collection col-9' }]);
    expect(local.items).toMatchObject([{ id: 'srv-3', libraryId: 'col-9', year: '2018' }]);
  });

  it('an older load answered after a newer one started shows and writes nothing', async () => {
    const local = installFakeLocalStore([]);
    const release = holdLibraryAnswer();
    const { store } = createAppStore();
    const info = vi.spyOn(console, 'info');
    const older = store.dispatch(loadLibraryScope({ ...base, initialSyncCompleted: false }));
    await vi.waitFor(() => expect(release.asked).toBe(true), { timeout: 15_000 });
    const newer = store.dispatch(loadLibraryScope({ ...base, libraryId: 'col-9', initialSyncCompleted: false }));
    await newer;
    release();
    await expect(older).resolves.toBeUndefined();
    expect(ids(store.getState())).toEqual(['srv-3']);
    expect(local.libraries.map((row) => row.id)).toEqual(['col-9']);
    expect(info.mock.calls.some(([line]) => line === '[library-scope] ignored-stale-scope')).toBe(true);
  });

  it('the second local display of a replaced load leaves the newer table alone', async () => {
    const local = installFakeLocalStore([localItem('zotero:1:A')]);
    const { store } = createAppStore();
    local.holdFromRead = 2;
    const older = store.dispatch(bootstrapLibraryScope(base));
    // The older load has written the service page and waits on its second local read.
    await vi.waitFor(() => expect(local.calls.filter(([name]) => name === 'get_local_items')).toHaveLength(2), { timeout: 15_000 });
    const newer = store.dispatch(loadLibraryScope({ ...base, libraryId: 'col-9', initialSyncCompleted: false }));
    await newer;
    local.release();
    await expect(older).resolves.toBeUndefined();
    expect(ids(store.getState())).toEqual(['srv-3']);
  });

  it('in a browser the service page is shown and nothing is written', async () => {
    const { store } = createAppStore();
    const page = await store.dispatch(bootstrapLibraryScope(base));
    expect(page?.items.map((row) => row.id)).toEqual(['srv-1', 'srv-2']);
    expect(page?.items[0]).toMatchObject({ title: 'Attention Is All You Need', indexed: true, source_origin: 'remote' });
    expect(Object.keys(page?.items[0] ?? {}).slice(0, 2)).toEqual(['title', 'id']);
  });

  it('a failed service call ends loading and keeps the local page', async () => {
    installFakeLocalStore([localItem('zotero:1:A')]);
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, () => fixtureResponse(fixtureByName('usage-server-error'))),
    );
    const { store } = createAppStore();
    await expect(store.dispatch(bootstrapLibraryScope(base))).resolves.toBeUndefined();
    expect(ids(store.getState())).toEqual(['zotero:1:A']);
    expect(store.getState().collection.tableLoading).toBe(false);
  });
});
