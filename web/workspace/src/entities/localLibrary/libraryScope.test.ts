import { http } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { createAppStore } from '../../app/store/createAppStore';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../test/service';
import { bootstrapLibraryScope, loadLibraryScope, type LoadLibraryScopeOptions } from './libraryScope';
import { installFakeLocalStore, localFile, localItem, mirrorsSettled } from '../../test/localStore';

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
    // The service's rows were written and now come back from the local store in its order (the
    // most recently updated first) beside the imported ones.
    expect(ids(store.getState())).toEqual(['zotero:1:A', 'zotero:1:B', 'srv-2', 'srv-1']);
    expect(shown?.total).toBe(4);
    expect(store.getState().collection.collectionPagination).toEqual({ page: 1, page_size: 100, total: 4, total_pages: 1 });
    expect(local.libraries).toMatchObject([{ id: '__root__', name: 'My Library', origin: 'server' }]);
    const written = local.items.find((item) => item.id === 'srv-1');
    expect(written).toMatchObject({ serverId: 'srv-1', year: '2017', authorsJson: '["A. Vaswani"]', origin: 'server', isDeleted: false });
    expect(JSON.parse(written?.rawServerJson ?? '{}').children[0]).toMatchObject({ id: 'srv-1-pdf', source_origin: 'remote' });
    expect(local.items.some((item) => item.id === 'srv-1-pdf')).toBe(false);
  });

  it('a local store larger than a page is read a page at a time, each item on one page', async () => {
    const local = installFakeLocalStore(Array.from({ length: 101 }, (_, i) => localItem(`zotero:1:${i}`)));
    const { store } = createAppStore();
    const first = await store.dispatch(bootstrapLibraryScope(base));
    expect(first?.items).toHaveLength(100);
    expect(store.getState().collection.collectionPagination).toMatchObject({ page: 1, total: 103, total_pages: 2 });
    const second = await store.dispatch(loadLibraryScope({ ...base, page: 2 }));
    expect(ids(store.getState())).toEqual([expect.stringMatching(/^zotero:1:/), 'srv-2', 'srv-1']);
    const listed = [...(first?.items ?? []), ...(second?.items ?? [])].map((row) => row.id);
    expect(new Set(listed).size).toBe(103);
    expect(listed).toHaveLength(103);
    // Only pages cross the bridge: no read of the whole store, none larger than the table's page.
    expect(local.calls.some(([name]) => name === 'get_local_items')).toBe(false);
    for (const [name, args] of local.calls) if (name === 'list_local_items') expect(args?.limit).toBe(100);
  });

  // The store holds a local-only item, only a service copy, or nothing; the service answers its
  // recorded page (srv-1, srv-2, one page) to every request. A load with the store behind it also
  // has the scope's mirror run once (from the service's first page), which takes the service copy
  // out: the service no longer lists it.
  const MIRROR = 'mirror_local_scope';
  const UPSERT = 'upsert_local_items';
  it.each([
    ['the first page', 'local-only', {}, ['zotero:1:A', 'srv-2', 'srv-1'], 3, [MIRROR], true, ['1']],
    ['page 2', 'local-only', { page: 2 }, [], 3, [UPSERT, MIRROR], true, ['2', '1']],
    ['a page size of 50', 'local-only', { pageSize: 50 }, ['zotero:1:A', 'srv-2', 'srv-1'], 3, [MIRROR], true, ['1']],
    ['not local-first', 'local-only', { localFirst: false }, ['zotero:1:A', 'srv-2', 'srv-1'], 3, [MIRROR], true, ['1']],
    ['a search no item answers', 'local-only', { searchParams: { keyword: 'x' } }, [], 0, [MIRROR], true, ['1', '1']],
    ['a search the imported item answers', 'local-only', { searchParams: { keyword: 'TITLE' } }, ['zotero:1:A'], 1, [MIRROR], true, ['1', '1']],
    ['a silent load', 'local-only', { silent: true }, ['srv-1', 'srv-2'], 2, [UPSERT], false, ['1']],
    ['no initial sync', 'local-only', { initialSyncCompleted: false }, ['srv-1', 'srv-2'], 2, [UPSERT], false, ['1']],
    ['the first page', 'service copy', {}, ['srv-2', 'srv-1'], 2, [MIRROR], true, ['1']],
    ['page 2', 'empty', { page: 2 }, ['srv-1', 'srv-2'], 2, [MIRROR], true, ['2', '1']],
    ['a search', 'service copy', { searchParams: { keyword: 'x' } }, ['srv-1', 'srv-2'], 2, [MIRROR], true, ['1', '1']],
  ] as [string, string, Partial<LoadLibraryScopeOptions>, string[], number, string[], boolean, string[]][])(
    '%s of a store holding %s',
    async (_name, holding, over, shownIds, total, writes, readsLocal, asked) => {
      const local = installFakeLocalStore(
        holding === 'local-only'
          ? [localItem('zotero:1:A')]
          : holding === 'service copy'
            ? [localItem('srv-9', { origin: 'server', serverId: 'srv-9', syncStatus: 'synced', updatedAt: '2023-01-01T00:00:00Z' })]
            : [],
      );
      const { store } = createAppStore();
      const page = await store.dispatch(loadLibraryScope({ ...base, ...over }));
      await mirrorsSettled(store);
      // A silent load answers the page and shows nothing; another shows it (the mirror's last
      // view included).
      if (over.silent) {
        expect(page?.items.map((row) => row.id)).toEqual(shownIds);
        expect(page?.total).toBe(total);
        expect(ids(store.getState())).toBeNull();
      } else {
        expect(ids(store.getState())).toEqual(shownIds);
        expect(store.getState().collection.collectionPagination.total).toBe(total);
      }
      // The store is read for the initial import's scope only, a page at a time, and never by
      // the page query (which reads a whole library).
      const reads = local.calls.filter(([name]) => name === 'list_local_items');
      expect(reads.length > 0).toBe(readsLocal);
      for (const [, args] of reads) expect(args).toMatchObject({ offset: ((over.page ?? 1) - 1) * (over.pageSize ?? 100), limit: over.pageSize ?? 100 });
      expect(local.calls.some(([name]) => name === 'get_local_items')).toBe(false);
      expect([...new Set(local.calls.map(([name]) => name).filter((name) => name === UPSERT || name === MIRROR))]).toEqual(writes);
      // The service is asked for the page, and the mirror for the service's own first page
      // unless that was the page.
      expect(service.requests.map((request) => request.url.searchParams.get('page'))).toEqual(asked);
    },
  );

  it('a sort by title shows the store page at once, and the service rows join it by title once mirrored', async () => {
    installFakeLocalStore([
      localItem('zotero:1:A', { title: 'Computing Machinery and Intelligence' }),
      localItem('zotero:1:B', { title: 'Zettelkasten notes' }),
      localItem('srv-9', { origin: 'server', serverId: 'srv-9', title: 'A service copy', syncStatus: 'synced' }),
    ]);
    const { store } = createAppStore();
    const page = await store.dispatch(loadLibraryScope({ ...base, localFirst: false, sortBy: 'title', sortOrder: 'asc' }));
    const query = service.requests[0].url.searchParams;
    expect([query.get('sort_by'), query.get('sort_order'), query.get('page'), query.get('page_size')]).toEqual(['title', 'asc', '1', '100']);
    const titles = () => store.getState().collection.dataSource?.items.map((row) => row.title);
    expect(page?.items.map((row) => row.title)).toEqual(['A service copy', 'Computing Machinery and Intelligence', 'Zettelkasten notes']);
    // Behind it the scope's mirror reads the service's listing: its rows join the imported ones in
    // title order, and the service copy that it no longer lists goes.
    await mirrorsSettled(store);
    expect(titles()).toEqual([
      'Attention Is All You Need',
      'Computing Machinery and Intelligence',
      'Deep Residual Learning',
      'Zettelkasten notes',
    ]);
    expect(store.getState().collection.dataSource?.items[1]).toMatchObject({ source_origin: 'local_import' });
    expect(store.getState().collection.collectionPagination).toMatchObject({ page: 1, total: 4 });
  });

  it('a local-only load never asks the service; with an empty store the table ends empty', async () => {
    installFakeLocalStore([]);
    const { store } = createAppStore();
    await expect(store.dispatch(loadLibraryScope({ ...base, localOnly: true }))).resolves.toBeUndefined();
    expect(service.requests).toHaveLength(0);
    expect(store.getState().collection).toMatchObject({ dataSource: null, tableLoading: false });
  });

  it.each([
    ['page 2', { page: 2, pageSize: 1 }, ['zotero:1:B'], 2],
    ['a search', { searchParams: { keyword: 'zotero:1:b' } }, ['zotero:1:B'], 1],
  ] as [string, Partial<LoadLibraryScopeOptions>, string[], number][])(
    'a local-only load of %s shows the store page of that view and never asks the service',
    async (_name, over, shownIds, total) => {
      installFakeLocalStore([localItem('zotero:1:A'), localItem('zotero:1:B')]);
      const { store } = createAppStore();
      const page = await store.dispatch(loadLibraryScope({ ...base, ...over, localOnly: true }));
      expect(page?.items.map((row) => row.id)).toEqual(shownIds);
      expect(ids(store.getState())).toEqual(shownIds);
      expect(store.getState().collection).toMatchObject({ tableLoading: false, collectionPagination: { total } });
      expect(service.requests).toHaveLength(0);
    },
  );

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
    await vi.waitFor(() => expect(local.calls.filter(([name]) => name === 'list_local_items')).toHaveLength(2), { timeout: 15_000 });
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
