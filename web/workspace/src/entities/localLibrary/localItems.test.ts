import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { fixtureByName } from '../../../../../tests/fixtures/service/fixtures.mjs';
import { removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { SERVICE_BASE, fixtureResponse, useServiceFixtures } from '../../test/service';
import { deleteItem, getItemDetail } from './collectionSlice';
import { buildLocalImportUploadFile, ensureServerParentForUpload, resetServerParentCaches } from './localUpload';
import { createSignedInStore, installFakeLocalStore, localFile, localItem } from '../../test/localStore';

const service = useServiceFixtures();

afterEach(() => {
  removeDesktopGlobals();
  resetServerParentCaches();
  vi.restoreAllMocks();
});

const serviceCalls = (method: string, pathname: string) =>
  service.requests.filter((request) => request.method === method && request.url.pathname === pathname);

describe('item detail', () => {
  it('a file id on the desktop answers the local item as an attachment', async () => {
    installFakeLocalStore([localItem('zotero:1:A')], [localFile('zotero-file:f', 'zotero:1:A', { originalFileName: 'a.pdf' })]);
    const store = createSignedInStore();
    const detail = await store.dispatch(getItemDetail({ itemId: 'zotero-file:f', accountId: 'u1', localFirst: true })).unwrap();
    expect(detail).toMatchObject({ id: 'zotero:1:A', item_type: 'attachment', title: 'a.pdf', url: `file:///data/accounts/u1/files/${'a'.repeat(64)}.pdf` });
    expect(service.requests).toHaveLength(0);
  });

  it.each([
    ['a text argument on the desktop', true, 'zotero:1:A'],
    ['an unknown local id (the local read fails)', true, { itemId: 'zotero:1:Z', accountId: 'u1', localFirst: true }],
    ['a browser', false, { itemId: 'zotero:1:A', accountId: 'u1', localFirst: true }],
  ] as const)('%s asks the service', async (_name, desktop, arg) => {
    if (desktop) installFakeLocalStore([localItem('zotero:1:A')]);
    const store = createSignedInStore();
    const detail = await store.dispatch(getItemDetail(arg as never)).unwrap();
    expect(detail).toMatchObject({ id: 'srv-1', publication: 'NeurIPS' });
    expect(service.requests).toHaveLength(1);
  });

  it('a failed service call rejects with its message', async () => {
    service.server.use(http.get(`${SERVICE_BASE}/api/v1/kb/items/:id`, () => HttpResponse.json({ success: false, message: 'gone' })));
    const store = createSignedInStore();
    await expect(store.dispatch(getItemDetail('srv-1')).unwrap()).rejects.toEqual({ code: 'listCollectionsFailed', message: 'gone' });
  });
});

describe('deleting items', () => {
  it.each([
    ['only local ids', true, ['zotero:1:A', 'zotero-file:f'], [], ['zotero:1:A', 'zotero-file:f']],
    ['mixed ids', true, ['srv-1', 'zotero:1:A', 'srv-2'], ['srv-1', 'srv-2'], ['srv-1', 'zotero:1:A', 'srv-2']],
    ['a browser', false, ['srv-1', 'zotero:1:A'], ['srv-1'], null],
  ] as const)('%s', async (_name, desktop, ids, sent, marked) => {
    const local = desktop ? installFakeLocalStore() : null;
    const store = createSignedInStore();
    await expect(store.dispatch(deleteItem({ item_ids: [...ids] })).unwrap()).resolves.toEqual({});
    const posts = serviceCalls('POST', '/api/v1/kb/items/batch/delete');
    expect(posts.map((post) => JSON.parse(post.body).item_ids)).toEqual(sent.length ? [sent] : []);
    expect(local?.calls.find(([name]) => name === 'mark_local_items_deleted')?.[1] ?? null).toEqual(
      marked ? { accountId: 'u1', itemOrFileIds: marked } : null,
    );
  });

  it('a failed service delete marks nothing; a failed local mark gives the fixed text', async () => {
    const local = installFakeLocalStore();
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/kb/items/batch/delete`, () => fixtureResponse(fixtureByName('items-batch-delete-failed'))),
    );
    const store = createSignedInStore();
    await expect(store.dispatch(deleteItem({ item_ids: ['srv-1'] })).unwrap()).rejects.toEqual({
      code: 'deleteCollectionFailed',
      message: '{"code":500,"message":"delete failed"}',
      serviceMessage: 'delete failed',
      status: 500,
      serviceCode: 500,
      notice: expect.any(Number),
    });
    expect(local.calls).toHaveLength(0);
    service.server.resetHandlers();
    local.fail.mark_local_items_deleted = 'database is locked';
    await expect(store.dispatch(deleteItem({ item_ids: ['srv-1'] })).unwrap()).rejects.toEqual({ code: 'deleteCollectionFailed' });
    // The mark failed after the service had deleted the item.
    expect(serviceCalls('POST', '/api/v1/kb/items/batch/delete')).toHaveLength(1);
  });
});

describe('a service parent for a local upload', () => {
  const parent = (id: string) => ({ parent_item_id: id });

  it('two uploads under one local parent create one service item and link the local record', async () => {
    const local = installFakeLocalStore([localItem('zotero:1:A', { libraryId: 'col-1', authorsJson: '["B. Author"]' })]);
    const store = createSignedInStore();
    const run = () => ensureServerParentForUpload({ accountId: 'u1', currentLibraryId: '__root__', dispatch: store.dispatch, parentItemId: parent('zotero:1:A') });
    await expect(Promise.all([run(), run()])).resolves.toEqual([parent('srv-new-1'), parent('srv-new-1')]);
    await expect(run()).resolves.toEqual(parent('srv-new-1'));
    const posts = serviceCalls('POST', '/api/v1/kb/items');
    expect(posts.map((post) => JSON.parse(post.body))).toEqual([{ item_type: 'journal_article', title: 'Title zotero:1:A' }]);
    expect(JSON.parse(serviceCalls('PATCH', '/api/v1/kb/items/srv-new-1')[0].body)).toMatchObject({ authors: ['B. Author'] });
    expect(local.items[0]).toMatchObject({ id: 'zotero:1:A', origin: 'zotero', serverId: 'srv-new-1', syncStatus: 'synced', serverUpdatedAt: '2026-01-05T10:00:00Z' });
  });

  it('one local id under two accounts gives two service items', async () => {
    installFakeLocalStore([localItem('zotero:1:A'), localItem('zotero:1:A', { accountId: 'u2' })]);
    const store = createSignedInStore();
    for (const accountId of ['u1', 'u2']) {
      await ensureServerParentForUpload({ accountId, currentLibraryId: 'col-1', dispatch: store.dispatch, parentItemId: parent('zotero:1:A') });
    }
    expect(serviceCalls('POST', '/api/v1/kb/items').map((post) => JSON.parse(post.body).collection_id)).toEqual(['col-1', 'col-1']);
  });

  it.each([
    ['bad authors text', { authorsJson: '[oops' }, 'failed to create remote parent item'],
    ['bad Zotero text', { rawZoteroJson: '{oops' }, 'failed to create remote parent item'],
  ])('%s fails before any service item exists', async (_name, over, text) => {
    installFakeLocalStore([localItem('zotero:1:A', over)]);
    const store = createSignedInStore();
    await expect(
      ensureServerParentForUpload({ accountId: 'u1', currentLibraryId: null, dispatch: store.dispatch, parentItemId: parent('zotero:1:A') }),
    ).rejects.toThrow(text);
    expect(serviceCalls('POST', '/api/v1/kb/items')).toHaveLength(0);
  });

  it.each([
    ['a service parent', parent('srv-1'), parent('srv-1')],
    ['no parent', undefined, undefined],
  ])('%s is answered unchanged', async (_name, given, answer) => {
    const store = createSignedInStore();
    await expect(ensureServerParentForUpload({ accountId: '', dispatch: store.dispatch, parentItemId: given })).resolves.toEqual(answer);
  });

  it('a local parent that has a service id is answered with it; outside the desktop it fails', async () => {
    const store = createSignedInStore();
    await expect(
      ensureServerParentForUpload({ accountId: 'u1', dispatch: store.dispatch, parentItemId: parent('zotero:1:A') }),
    ).rejects.toThrow('local parent upload requires desktop runtime and account id');
    installFakeLocalStore([localItem('zotero:1:A', { serverId: 'srv-7' })]);
    await expect(
      ensureServerParentForUpload({ accountId: 'u1', dispatch: store.dispatch, parentItemId: parent('zotero:1:A') }),
    ).resolves.toEqual(parent('srv-7'));
    expect(service.requests).toHaveLength(0);
  });

  it('a root-scope parent is created without a collection', async () => {
    installFakeLocalStore([localItem('zotero:1:A', { libraryId: '__root__', title: '' })]);
    const store = createSignedInStore();
    await ensureServerParentForUpload({ accountId: 'u1', currentLibraryId: null, dispatch: store.dispatch, parentItemId: parent('zotero:1:A') });
    expect(JSON.parse(serviceCalls('POST', '/api/v1/kb/items')[0].body)).toEqual({ item_type: 'journal_article' });
  });
});

describe('the upload entry of a local item', () => {
  it('reads the managed copy through the local-file address', async () => {
    installFakeLocalStore([localItem('zotero:1:A')], [localFile('zotero-file:f', 'zotero:1:A', { fileSize: 5 })]);
    const fetchSpy = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response(new Blob(['%PDF-'], { type: 'application/pdf' })));
    const store = createSignedInStore();
    const entry = await buildLocalImportUploadFile({ accountId: 'u1', dispatch: store.dispatch, item: { id: 'zotero:1:A', title: 'T' } });
    expect(fetchSpy).toHaveBeenCalledWith(`asset://localhost/${encodeURIComponent(`/data/accounts/u1/files/${'a'.repeat(64)}.pdf`)}`);
    expect(entry).toMatchObject({ name: 'paper.pdf', size: 5, type: 'application/pdf', percent: 0, status: 'waiting' });
    expect(entry.uid).toMatch(/^local-file-zotero:1:A-\d+$/);
    expect(entry.originFileObj.uid).toBe(entry.uid);
  });

  it.each([
    ['no local detail', [], 200, 'failed to load local item detail'],
    ['no primary file', [localItem('zotero:1:A')], 200, 'local file path is missing'],
  ] as const)('%s fails', async (_name, items, _status, text) => {
    installFakeLocalStore([...items]);
    const store = createSignedInStore();
    await expect(buildLocalImportUploadFile({ accountId: 'u1', dispatch: store.dispatch, item: { id: 'zotero:1:A' } })).rejects.toThrow(text);
  });

  it('a missing file fails with its status', async () => {
    installFakeLocalStore([localItem('zotero:1:A')], [localFile('zotero-file:f', 'zotero:1:A')]);
    vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('', { status: 404 }));
    const store = createSignedInStore();
    await expect(buildLocalImportUploadFile({ accountId: 'u1', dispatch: store.dispatch, item: { id: 'zotero:1:A' } })).rejects.toThrow(
      'failed to load local file: 404',
    );
  });
});
