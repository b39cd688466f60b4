// My Library and collections that share items, over the local store behind the bridge and a service
// that lists each scope: every scope lists each of its items once whichever scopes were opened
// before, and each start's mirror of a scope brings the service's deletions and moves.
import { HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { createAppStore } from '../../app/store/createAppStore';
import { fixtureResponse, useServiceFixtures } from '../../test/service';
import { installFakeLocalStore, localItem, mirrorsSettled, type FakeLocalStore } from '../../test/localStore';
import { followsKey, found, localOnlyRecord, serveScopes, sources, type BeforeAnswer, type Source } from '../../test/listingService';
import { bootstrapLibraryScope, loadLibraryScope } from './libraryScope';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

type AppStore = ReturnType<typeof createAppStore>['store'];

const ROOT = '__root__';
const libraryIdOf = (scope: string) => (scope === ROOT ? null : scope);
const sortedIds = (items: Source[]) => items.map((item) => item.id).sort();

/** The user opens the scope (its route's first page), and its mirror runs to its end. */
async function open(store: AppStore, scope: string, pageSize = 100) {
  await store.dispatch(
    bootstrapLibraryScope({ accountId: 'u1', libraryId: libraryIdOf(scope), page: 1, pageSize, initialSyncCompleted: true }),
  );
  await mirrorsSettled(store);
}

interface View {
  sortBy?: string;
  sortOrder?: string;
  keyword?: string;
  pageSize: number;
}

/** Every page of the scope's view in turn: the rows listed, and the total each page showed. */
async function listAll(store: AppStore, scope: string, view: View) {
  const listed: string[] = [];
  const totals: number[] = [];
  for (let page = 1, pages = 1; page <= pages; page += 1) {
    await store.dispatch(
      loadLibraryScope({
        accountId: 'u1',
        libraryId: libraryIdOf(scope),
        page,
        pageSize: view.pageSize,
        sortBy: view.sortBy,
        sortOrder: view.sortOrder,
        searchParams: view.keyword ? { keyword: view.keyword } : null,
        initialSyncCompleted: true,
      }),
    );
    const { collection } = store.getState();
    totals.push(collection.collectionPagination.total);
    pages = Math.max(1, Math.ceil(collection.collectionPagination.total / view.pageSize));
    listed.push(...(collection.dataSource?.items.map((row) => String(row.id)) ?? []));
  }
  return { listed, totals };
}

describe('scopes that share items', () => {
  // Twelve service items, all in My Library; collection A lists the first six and B the six from the
  // fourth on (three in both). My Library and A also hold items imported on this machine (so the
  // store lists them); B is the service's alone.
  const remote = sources('srv', 12, 0);
  const importedToRoot = sources('zotero:1', 3, 1);
  const importedToA = sources('zotero:2', 2, 1);
  const listing: Record<string, Source[]> = { [ROOT]: remote, 'col-a': remote.slice(0, 6), 'col-b': remote.slice(3, 9) };
  const scopeItems: Record<string, Source[]> = {
    [ROOT]: [...remote, ...importedToRoot],
    'col-a': [...listing['col-a'], ...importedToA],
    'col-b': listing['col-b'],
  };
  const byId = new Map([...remote, ...importedToRoot, ...importedToA].map((item) => [item.id, item]));
  const VIEWS: View[] = [
    { pageSize: 4 },
    { sortBy: 'title', sortOrder: 'asc', pageSize: 4 },
    { sortBy: 'publish_date', sortOrder: 'desc', pageSize: 4 },
    { sortBy: 'created_at', sortOrder: 'asc', pageSize: 4 },
    { keyword: 'attention', pageSize: 4 },
    { sortBy: 'title', sortOrder: 'desc', keyword: 'attention', pageSize: 4 },
  ];
  const ORDERS = [
    [ROOT, 'col-a', 'col-b'],
    [ROOT, 'col-b', 'col-a'],
    ['col-a', ROOT, 'col-b'],
    ['col-a', 'col-b', ROOT],
    ['col-b', ROOT, 'col-a'],
    ['col-b', 'col-a', ROOT],
  ];

  it.each<[string, string[]]>(ORDERS.map((order) => [order.join(' then '), order]))('opened %s, each scope lists each of its items once', async (_name, order) => {
    serveScopes(service, () => listing);
    const local = installFakeLocalStore([
      ...importedToRoot.map((item) => localOnlyRecord(item)),
      ...importedToA.map((item) => localOnlyRecord(item, 'col-a')),
    ]);
    const { store } = createAppStore();
    for (const scope of order) await open(store, scope);
    for (const scope of order) expect(local.members(scope)).toEqual(sortedIds(scopeItems[scope]));

    // Every view of every scope, the scopes in the order opened, each view's pages in turn.
    for (const scope of order) {
      for (const view of VIEWS) {
        const expected = scopeItems[scope].filter((item) => found(item, view.keyword ?? ''));
        const { listed, totals } = await listAll(store, scope, view);
        const where = `${scope} ${JSON.stringify(view)}`;
        expect(totals.every((total) => total === expected.length), where).toBe(true);
        expect(listed, where).toHaveLength(expected.length);
        expect([...listed].sort(), where).toEqual(sortedIds(expected));
        expect(followsKey(listed, byId, view.sortBy, view.sortOrder), where).toBe(true);
      }
    }
    // Listing them wrote their pages again: still every item in each of its scopes.
    for (const scope of order) expect(local.members(scope)).toEqual(sortedIds(scopeItems[scope]));
    expect(local.items.filter((item) => item.isDeleted)).toEqual([]);
  });
});

describe('the mirror of each start', () => {
  // Six service items: My Library lists all, A the first three, B the next two. Each scope also
  // holds one item imported on this machine, so that the store lists it.
  const remote = sources('srv', 6, 0);
  const [s0, s2, s4, s6, s8, s10] = remote;
  const imported: [Source, string][] = [
    [sources('zotero:1', 1, 1)[0], ROOT],
    [sources('zotero:2', 1, 1)[0], 'col-a'],
    [sources('zotero:3', 1, 1)[0], 'col-b'],
  ];
  const importedIn = (scope: string) => imported.filter(([, where]) => where === scope).map(([item]) => item);
  const firstListing = () => ({ [ROOT]: [...remote], 'col-a': [s0, s2, s4], 'col-b': [s6, s8] });

  // What changes on the service (or here) between two starts, and what each scope then lists.
  it.each<[string, (listing: Record<string, Source[]>, local: FakeLocalStore) => void, Record<string, Source[]>, string[]]>([
    [
      'an item deleted in the browser',
      (listing) => {
        listing[ROOT] = listing[ROOT].filter((item) => item !== s2);
        listing['col-a'] = [s0, s4];
      },
      { [ROOT]: [s0, s4, s6, s8, s10], 'col-a': [s0, s4], 'col-b': [s6, s8] },
      [s2.id],
    ],
    [
      'an item moved to another collection',
      (listing) => {
        listing['col-a'] = [s0, s2];
        listing['col-b'] = [s4, s6, s8];
      },
      { [ROOT]: remote, 'col-a': [s0, s2], 'col-b': [s4, s6, s8] },
      [],
    ],
    [
      'an item taken out of its collection',
      (listing) => {
        listing['col-b'] = [s8];
      },
      { [ROOT]: remote, 'col-a': [s0, s2, s4], 'col-b': [s8] },
      [],
    ],
    [
      'an item deleted elsewhere that has changes not yet sent from here',
      (listing, local) => {
        listing[ROOT] = listing[ROOT].filter((item) => item !== s2);
        listing['col-a'] = [s0, s4];
        Object.assign(local.items.find((item) => item.id === s2.id) ?? {}, { syncStatus: 'dirty' });
      },
      { [ROOT]: remote, 'col-a': [s0, s2, s4], 'col-b': [s6, s8] },
      [],
    ],
  ])('%s is seen after the next start', async (_name, change, after, deleted) => {
    let listing = firstListing();
    serveScopes(service, () => listing);
    const local = installFakeLocalStore(imported.map(([item, scope]) => localOnlyRecord(item, scope)));
    const first = createAppStore().store;
    for (const scope of [ROOT, 'col-a', 'col-b']) await open(first, scope);
    for (const [scope, items] of Object.entries(firstListing())) {
      expect(local.members(scope)).toEqual(sortedIds([...items, ...importedIn(scope)]));
    }

    listing = { ...listing };
    change(listing, local);
    const next = createAppStore().store;
    for (const scope of ['col-b', ROOT, 'col-a']) await open(next, scope);
    for (const [scope, items] of Object.entries(after)) {
      const expected = [...items, ...importedIn(scope)];
      const { listed, totals } = await listAll(next, scope, { pageSize: 100 });
      expect([...listed].sort(), scope).toEqual(sortedIds(expected));
      expect(totals, scope).toEqual([expected.length]);
      expect(local.members(scope), scope).toEqual(sortedIds(expected));
    }
    expect(local.items.filter((item) => item.isDeleted).map((item) => item.id)).toEqual(deleted);
  });

  // Sixty service items in My Library, read by the mirror in pages of five (parts of ten pages),
  // and a copy of an item the service no longer lists.
  const many = sources('srv', 60, 0);
  const gone = () => localItem('srv-gone', { origin: 'server', serverId: 'srv-gone', syncStatus: 'synced' });
  const page = (query: URLSearchParams) => Number(query.get('page'));
  const failure = () => HttpResponse.json({ success: false, message: 'Internal error' }, { status: 500 });

  // How the mirror is cut; `cut` answers the hook that cuts it and the step that ends the cause.
  it.each<[string, (local: FakeLocalStore, store: () => AppStore, listing: Record<string, Source[]>) => { before: BeforeAnswer; end: () => void }]>([
    [
      'the service fails its last page',
      () => {
        let failing = true;
        return { before: (_scope, query) => (failing && page(query) === 12 ? failure() : undefined), end: () => (failing = false) };
      },
    ],
    [
      'the service turns the last page away',
      () => {
        let refusing = true;
        return {
          before: (_scope, query) =>
            refusing && page(query) === 12 ? fixtureResponse(fixtureByName('library-items-unauthorized')) : undefined,
          end: () => (refusing = false),
        };
      },
    ],
    [
      'the service lists one more item while the mirror reads',
      (_local, _store, listing) => {
        let added = false;
        return {
          before: (_scope, query) => {
            if (page(query) === 6 && !added) {
              listing[ROOT] = [...listing[ROOT], ...sources('srv-new', 1, 0)];
              added = true;
            }
          },
          end: () => undefined,
        };
      },
    ],
    [
      'a part fails to be written',
      (local) => {
        let failing = true;
        return {
          before: (_scope, query) => {
            if (failing && page(query) === 2) local.fail.mirror_local_scope = 'disk full';
          },
          end: () => {
            failing = false;
            delete local.fail.mirror_local_scope;
          },
        };
      },
    ],
    [
      'the user opens a collection',
      (_local, store) => {
        let holding = true;
        return {
          before: async (scope, query) => {
            if (!holding || scope !== ROOT || page(query) !== 7) return;
            holding = false;
            await store().dispatch(
              bootstrapLibraryScope({ accountId: 'u1', libraryId: 'col-a', page: 1, pageSize: 100, initialSyncCompleted: true }),
            );
          },
          end: () => undefined,
        };
      },
    ],
  ])('a mirror cut when %s changes nothing it had not finished, and runs again', async (_name, cut) => {
    const listing: Record<string, Source[]> = { [ROOT]: [...many], 'col-a': [] };
    const local = installFakeLocalStore([localOnlyRecord(sources('zotero:1', 1, 1)[0]), gone()]);
    const { store } = createAppStore();
    const cause = cut(local, () => store, listing);
    serveScopes(service, () => listing, cause.before);
    await open(store, ROOT, 5);
    expect(store.getState().collection.localScopes[`u1\u0000${ROOT}`]?.mirror).toBeNull();
    // The parts written before the cut hold items the service lists; nothing left the scope.
    expect(local.members(ROOT)).toContain('srv-gone');
    expect(local.items.filter((item) => item.isDeleted)).toEqual([]);

    cause.end();
    await open(store, ROOT, 5);
    expect(store.getState().collection.localScopes[`u1\u0000${ROOT}`]?.mirror).toBe('done');
    expect(local.members(ROOT)).toEqual(sortedIds([...listing[ROOT], sources('zotero:1', 1, 1)[0]]));
    expect(local.items.filter((item) => item.isDeleted).map((item) => item.id)).toEqual(['srv-gone']);
  });
});
