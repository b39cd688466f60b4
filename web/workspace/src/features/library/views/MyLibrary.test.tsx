import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { Route, Routes, useNavigate, useSearchParams } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../../tests/fixtures/service/fixtures.mjs';
import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { pageFrame } from '../../../test/pageFrame';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../../test/service';
import { createSignedInStore, installFakeLocalStore, localFile, localItem } from '../../../test/localStore';
import { collectionActions, getLocalBootstrapStatus, INITIAL_TABLE_QUERY } from '../../../entities/localLibrary';
import { FILE_METADATA_OWNER_KEY, STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { OPEN_NARROW_RECENT_EVENT } from '../../../components/openRecentDrawer';
import { NarrowFileMetadata } from './NarrowFileMetadata';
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
vi.setConfig({ testTimeout: 180_000 });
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
    // The service rows join in the store's order: the most recently updated first.
    await waitFor(() => expect(rowTitles()).toEqual(['A local paperZotero', 'Deep Residual Learning', 'Attention Is All You Need']), slow);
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

  it('a row\'s delete names the paper and says it goes to the Trash', async () => {
    const user = userEvent.setup();
    renderLibrary();
    await waitFor(() => expect(rowTitles()).toHaveLength(2), slow);
    await user.click(within(screen.getAllByRole('row')[2]).getByRole('button', { name: 'Delete' }));
    expect(await screen.findByText('Move “Deep Residual Learning” to Trash?', {}, slow)).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => {
      const deletes = service.requests.filter((request) => request.url.pathname === '/api/v1/kb/items/batch/delete');
      expect(deletes.map((request) => JSON.parse(request.body))).toEqual([{ item_ids: ['srv-2'] }]);
    }, slow);
  });
});

describe('the whole library on the desktop', () => {
  // The service's recorded library, searched, sorted and paged the way the service does it.
  const recorded = (fixtureByName('library-items-page') as { body: { data: { items: Record<string, unknown>[] } } }).body.data.items;
  const keyOf = (row: Record<string, unknown>, key: string) => String(row[key] ?? '');
  function serviceLibrary() {
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, ({ request }) => {
        const query = new URL(request.url).searchParams;
        const keyword = (query.get('keyword') ?? '').toLowerCase();
        const sortBy = query.get('sort_by');
        const sign = query.get('sort_order') === 'desc' ? -1 : 1;
        const found = recorded
          .filter((row) => !row.parent_item_id)
          .filter((row) => !keyword || [row.title, ...((row.authors as string[]) ?? [])].some((text) => String(text).toLowerCase().includes(keyword)))
          .sort((a, b) => (sortBy ? sign * keyOf(a, sortBy).localeCompare(keyOf(b, sortBy), undefined, { sensitivity: 'base' }) : 0));
        const page = Number(query.get('page'));
        const size = Number(query.get('page_size'));
        const shown = found.slice((page - 1) * size, page * size);
        const items = shown.flatMap((row) => [row, ...recorded.filter((child) => child.parent_item_id === row.id)]);
        return HttpResponse.json({ success: true, data: { items, page, page_size: size, total: found.length, total_pages: Math.ceil(found.length / size) } });
      }),
    );
  }
  const imported = [
    localItem('zotero:1:A', { title: 'Computing Machinery and Intelligence', authorsJson: '["Alan Turing"]', createdAt: '2025-01-01T00:00:00Z' }),
    localItem('zotero:1:B', { title: 'Über Spaced Repetition', authorsJson: '["H. Ebbinghaus"]', createdAt: '2023-05-01T00:00:00Z' }),
    localItem('zotero:1:C', { title: 'Zettelkasten notes', createdAt: '2024-01-15T00:00:00Z' }),
  ];
  const Z = (title: string) => `${title}Zotero`;

  // What the user does on the screen, and the rows the table shows afterwards. Titles compare
  // without ASCII case; a letter beyond ASCII (Ü) comes after the ASCII ones.
  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<void>, string[]]>([
    ['sorted by Title', (user) => user.click(screen.getByRole('columnheader', { name: /Title/ })), [
      'Attention Is All You Need', Z('Computing Machinery and Intelligence'), 'Deep Residual Learning', Z('Zettelkasten notes'), Z('Über Spaced Repetition'),
    ]],
    ['sorted by Title, descending', async (user) => {
      await user.click(screen.getByRole('columnheader', { name: /Title/ }));
      await waitFor(() => expect(rowTitles()).toHaveLength(5), slow);
      await user.click(screen.getByRole('columnheader', { name: /Title/ }));
    }, [
      Z('Über Spaced Repetition'), Z('Zettelkasten notes'), 'Deep Residual Learning', Z('Computing Machinery and Intelligence'), 'Attention Is All You Need',
    ]],
    ['sorted by Added', (user) => user.click(screen.getByRole('columnheader', { name: /Added/ })), [
      Z('Über Spaced Repetition'), 'Attention Is All You Need', Z('Zettelkasten notes'), 'Deep Residual Learning', Z('Computing Machinery and Intelligence'),
    ]],
    ['searched for an imported author', async (user) => {
      await user.type(screen.getByRole('searchbox', { name: 'Search this library' }), 'turing{Enter}');
    }, [Z('Computing Machinery and Intelligence')]],
    ['searched for a service title', async (user) => {
      await user.type(screen.getByRole('searchbox', { name: 'Search this library' }), 'deep{Enter}');
    }, ['Deep Residual Learning']],
  ])('%s, it lists the imported items with the service items', async (_name, act, expected) => {
    installFakeLocalStore(imported);
    serviceLibrary();
    const store = createSignedInStore();
    await store.dispatch(getLocalBootstrapStatus('u1'));
    const user = userEvent.setup();
    renderLibrary(store);
    await waitFor(() => expect(rowTitles()).toHaveLength(5), slow);
    await act(user);
    await waitFor(() => expect(rowTitles()).toEqual(expected), slow);
    // The table's total counts them too.
    expect(store.getState().collection.collectionPagination.total).toBe(expected.length);
  });
});

describe('the library view under the user', () => {
  // 15 imported papers beside the service's two, in pages of 10 (the view the user chose last
  // time, kept by the store). The last paper has a file.
  const papers = () =>
    installFakeLocalStore(
      Array.from({ length: 15 }, (_, i) => localItem(`zotero:1:${i}`, { title: `Paper ${String(i).padStart(3, '0')}` })),
      [localFile('zotero-file:14', 'zotero:1:14')],
    );
  const paper = (n: number) => `Paper ${String(n).padStart(3, '0')}Zotero`;
  const titleHeader = () => screen.getByRole('columnheader', { name: /Title/ });

  async function openLibrary() {
    const local = papers();
    const store = createSignedInStore();
    await store.dispatch(getLocalBootstrapStatus('u1'));
    store.dispatch(collectionActions.setTableQuery({ ...INITIAL_TABLE_QUERY, accountId: 'u1', scopeKey: '__root__', pageSize: 10 }));
    render(
      <Routes>
        <Route path="/app/library" element={<MyLibrary />} />
        <Route path="/app/library/files/:fileId" element={<ReaderStandIn />} />
      </Routes>,
      { wrapper: pageFrame(store, '/app/library') },
    );
    // The route's first page is there once the service's rows have joined the imported ones.
    await waitFor(() => expect(store.getState().collection.collectionPagination.total).toBe(17), slow);
    await waitFor(() => expect(rowTitles()).toHaveLength(10), slow);
    expect(rowTitles()[0]).toBe(paper(0));
    return { local, store, user: userEvent.setup() };
  }

  // Each change of the view, and the first row it shows.
  it.each<[string, (user: ReturnType<typeof userEvent.setup>) => Promise<unknown>, string]>([
    ['a sort', (user) => user.click(titleHeader()), 'Attention Is All You Need'],
    ['a page change', (user) => user.click(screen.getByRole('listitem', { name: '2' })), paper(10)],
    ['a search', (user) => user.type(screen.getByRole('searchbox', { name: 'Search this library' }), 'paper 01{Enter}'), paper(10)],
  ])('%s keeps the rows on screen, marked as loading, until the new page is there', async (_name, act, first) => {
    const { local, user } = await openLibrary();
    const before = rowTitles();
    local.holdFromRead = local.calls.filter(([name]) => name === 'list_local_items').length + 1;
    await act(user);
    await waitFor(() => expect(document.querySelector('.ant-spin-spinning')).not.toBeNull(), slow);
    expect(rowTitles()).toEqual(before);
    local.release();
    await waitFor(() => expect(rowTitles()[0]).toBe(first), slow);
    await waitFor(() => expect(document.querySelector('.ant-spin-spinning')).toBeNull(), slow);
  });

  it('a new sort on page 2 opens the first page of the new order', async () => {
    const { local, user } = await openLibrary();
    await user.click(screen.getByRole('listitem', { name: '2' }));
    await waitFor(() => expect(rowTitles()[0]).toBe(paper(10)), slow);
    await user.click(titleHeader());
    await waitFor(() => expect(rowTitles()[0]).toBe('Attention Is All You Need'), slow);
    expect(rowTitles()).toHaveLength(10);
    expect(screen.getByRole('listitem', { name: '1' }).className).toContain('ant-pagination-item-active');
    const lastRead = local.calls.filter(([name]) => name === 'list_local_items').at(-1)?.[1];
    expect(lastRead).toMatchObject({ offset: 0, limit: 10, sortBy: 'title', sortOrder: 'asc' });
  });

  it('the sort and the page chosen are there again after a visit to the reader', async () => {
    const { local, user } = await openLibrary();
    await user.click(titleHeader());
    await waitFor(() => expect(rowTitles()[0]).toBe('Attention Is All You Need'), slow);
    await user.click(screen.getByRole('listitem', { name: '2' }));
    await waitFor(() => expect(rowTitles()[0]).toBe(paper(8)), slow);
    await waitFor(() => expect(rowTitles()).toHaveLength(7), slow);
    const sortedPage2 = rowTitles();

    const row = screen.getAllByRole('row').find((candidate) => candidate.textContent?.includes('Paper 014'));
    await user.click(within(row as HTMLElement).getByRole('button', { name: 'Read' }));
    await user.click(await screen.findByRole('button', { name: 'Back to the library' }, slow));

    // The rows come back as they were, and the view is read again as it was chosen.
    await waitFor(() => expect(rowTitles()).toEqual(sortedPage2), slow);
    expect(titleHeader().getAttribute('aria-sort')).toBe('ascending');
    expect(screen.getByRole('listitem', { name: '2' }).className).toContain('ant-pagination-item-active');
    await waitFor(() => expect(document.querySelector('.ant-spin-spinning')).toBeNull(), slow);
    expect(rowTitles()).toEqual(sortedPage2);
    const lastRead = local.calls.filter(([name]) => name === 'list_local_items').at(-1)?.[1];
    expect(lastRead).toMatchObject({ offset: 10, limit: 10, sortBy: 'title', sortOrder: 'asc' });
  });
});

/** The reader's place in the routes: its back control returns to the page it came from. */
function ReaderStandIn() {
  const navigate = useNavigate();
  const [query] = useSearchParams();
  return (
    <button type="button" onClick={() => navigate(query.get('f') ?? '/app/library')}>
      Back to the library
    </button>
  );
}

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
    window.addEventListener(OPEN_NARROW_RECENT_EVENT, opened);
    const store = createSignedInStore();
    render(
      <Routes>
        <Route path="/app/library" element={<MyLibrary />} />
        <Route path="/app/library/metadata/:fileId" element={<NarrowFileMetadata />} />
      </Routes>,
      { wrapper: pageFrame(store, '/app/library') },
    );
    const entry = await screen.findByRole('button', { name: /Deep Residual Learning/ }, slow);
    // No table and no header toolbar: the list, under a bar with the navigation button.
    expect(screen.queryByRole('table')).toBeNull();
    expect(screen.getByRole('heading', { name: 'My Library' })).toBeTruthy();
    await user.click(screen.getByRole('button', { name: 'Open navigation' }));
    expect(opened).toHaveBeenCalledOnce();
    window.removeEventListener(OPEN_NARROW_RECENT_EVENT, opened);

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

  it('a failed load shows "Failed to load" with Retry, never "No items yet", and Retry lists the items', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 700 });
    service.answerWithFixture('library-items-server-error');
    renderLibrary();
    const alert = await screen.findByRole('alert', {}, slow);
    expect(alert.textContent).toContain('Failed to load');
    expect(screen.queryByText('No items yet')).toBeNull();
    service.answerWithFixture('library-items-page');
    await userEvent.setup().click(within(alert).getByRole('button', { name: /Retry/ }));
    await screen.findByRole('button', { name: /Deep Residual Learning/ }, slow);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a library longer than a page lists the next page on demand', async () => {
    Object.defineProperty(window, 'innerWidth', { configurable: true, value: 700 });
    const item = (n: number) => ({ id: `p-${n}`, title: `Paper ${n}`, authors: [], item_type: 'journal_article', created_at: '2024-01-01T00:00:00Z' });
    const pagesAsked: number[] = [];
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, ({ request }) => {
        const page = Number(new URL(request.url).searchParams.get('page'));
        pagesAsked.push(page);
        const items = page === 1 ? Array.from({ length: 100 }, (_v, i) => item(i + 1)) : [item(101), item(102)];
        return HttpResponse.json({ success: true, data: { items, page, page_size: 100, total: 102, total_pages: 2 } });
      }),
    );
    const user = userEvent.setup();
    renderLibrary();
    await screen.findByRole('button', { name: 'Paper 1' }, slow);
    expect(screen.queryByRole('button', { name: 'Paper 101' })).toBeNull();
    await user.click(screen.getByRole('listitem', { name: '2' }));
    await screen.findByRole('button', { name: 'Paper 101' }, slow);
    expect(screen.queryByRole('button', { name: 'Paper 1' })).toBeNull();
    expect(pagesAsked).toEqual([1, 2]);
  });

  it('leaves the rows to a newer details page that took them over', async () => {
    StorageTTL.set(STORAGE_KEYS.FILE_METADATA, [{ id: 'srv-1', title: 'Attention Is All You Need', children: [] }]);
    const store = createSignedInStore();
    render(
      <Routes>
        <Route path="/app/library/metadata/:fileId" element={<NarrowFileMetadata />} />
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

describe('the library screen when the service fails', () => {
  const storedSession = () => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { user_id: 'u1', team_id: 't1', token: 'old' });
    StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
  };
  const failedAlert = () => screen.queryByRole('alert');

  it('while the list loads it shows the spinner, never "No items yet"', async () => {
    let release: () => void = () => undefined;
    const gate = new Promise<void>((go) => (release = go));
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, async () => {
        await gate;
        return fixtureResponse(fixtureByName('library-items-page'));
      }),
    );
    renderLibrary();
    await waitFor(() => expect(document.querySelector('.ant-spin-spinning')).not.toBeNull(), slow);
    expect(screen.queryByText('No items yet')).toBeNull();
    expect(failedAlert()).toBeNull();
    release();
    await waitFor(() => expect(rowTitles()).toHaveLength(2), slow);
  });

  it.each([
    'library-items-server-error',
    'library-items-forbidden',
    'library-items-rate-limited',
    'library-items-unprocessable',
    'library-items-bad-gateway',
    'library-items-html',
    'library-items-invalid-json',
  ])('%s: "Failed to load" with Retry, and Retry loads the list', async (fixture) => {
    service.answerWithFixture(fixture);
    renderLibrary();
    const alert = await screen.findByRole('alert', {}, slow);
    expect(alert.textContent).toContain('Failed to load');
    expect(screen.queryByText('No items yet')).toBeNull();
    service.answerWithFixture('library-items-page');
    await userEvent.setup().click(within(alert).getByRole('button', { name: /Retry/ }));
    await waitFor(() => expect(rowTitles()).toEqual(['Attention Is All You Need', 'Deep Residual Learning']), slow);
    expect(failedAlert()).toBeNull();
  });

  it('the service unreachable: "Failed to load" with Retry', async () => {
    service.server.use(http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, () => HttpResponse.error()));
    renderLibrary();
    expect((await screen.findByRole('alert', {}, slow)).textContent).toContain('Failed to load');
  });

  it('an empty library says "No items yet"', async () => {
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, () =>
        HttpResponse.json({ success: true, data: { items: [], page: 1, page_size: 100, total: 0, total_pages: 0 } }),
      ),
    );
    renderLibrary();
    await screen.findByText('No items yet', {}, slow);
    expect(failedAlert()).toBeNull();
  });

  // A refusal of the list goes through one refresh; only a refused refresh signs the user out.
  it.each<[string, string, () => void, 'rows' | 'failed' | 'signed-out']>([
    ['401, refresh answers a new token', 'library-items-status-401', () => service.answerWithFixture('user-refresh'), 'rows'],
    ['"unauthorized", refresh answers a new token', 'library-items-unauthorized', () => service.answerWithFixture('user-refresh'), 'rows'],
    ['401, refresh refused', 'library-items-status-401', () => service.answerWithFixture('user-refresh-unauthorized'), 'signed-out'],
    ['"unauthorized", refresh refused', 'library-items-unauthorized', () => service.answerWithFixture('user-refresh-unauthorized'), 'signed-out'],
    ['401, refresh answers 500', 'library-items-status-401', () => service.answerWithFixture('user-refresh-server-error'), 'failed'],
    [
      '401, refresh unreachable',
      'library-items-status-401',
      () => service.server.use(http.post(`${SERVICE_BASE}/api/v1/auth/user/refresh`, () => HttpResponse.error())),
      'failed',
    ],
  ])('%s', async (_name, listFixture, refresh, outcome) => {
    storedSession();
    // The first list request is turned away, the one after a refresh is answered.
    let asked = 0;
    service.server.use(
      http.get(`${SERVICE_BASE}/api/v1/kb/libraries/items`, () => {
        asked += 1;
        return fixtureResponse(fixtureByName(asked === 1 ? listFixture : 'library-items-page'));
      }),
    );
    refresh();
    const store = renderLibrary();
    if (outcome === 'rows') {
      await waitFor(() => expect(rowTitles()).toEqual(['Attention Is All You Need', 'Deep Residual Learning']), slow);
      expect(store.getState().user.user).not.toBeNull();
    } else if (outcome === 'failed') {
      expect((await screen.findByRole('alert', {}, slow)).textContent).toContain('Failed to load');
      expect(store.getState().user.user).not.toBeNull();
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBe('rt-1');
    } else {
      await screen.findByText('Sign in to Create Your Own Library.', {}, slow);
      expect(store.getState().user.user).toBeNull();
      expect(StorageTTL.get(STORAGE_KEYS.REFRESH_TOKEN)).toBeNull();
    }
  });
});

