import { describe, expect, it } from 'vitest';

import {
  buildCollectionItemFromLocal,
  buildDetailResponseFromLocal,
  buildLocalUpdateItemPayload,
  coalesceLocalItemsByServerId,
  isLocalEntityId,
  mapLocalItemType,
  mergeChildrenFromExistingPayload,
  mergeLocalShadowWithRemote,
  normalizeItemsResponse,
  normalizePublishDate,
  yearOf,
  zoteroDate,
} from './localRecords';
import { localFile, localItem } from '../../test/localStore';

describe('local records', () => {
  it.each([
    ['conferencePaper', 'conference_paper'],
    ['conference_paper', 'conference_paper'],
    ['journalArticle', 'journal_article'],
    ['preprint', 'preprint'],
    ['attachment', 'attachment'],
    ['note', 'note'],
    ['book', 'preprint'],
    [null, 'preprint'],
    ['toString', 'preprint'],
  ])('item type %s maps to %s', (type, mapped) => {
    expect(mapLocalItemType(type)).toBe(mapped);
  });

  it.each([
    ['zotero:1:AB', true],
    ['zotero-file:zotero:1:AB:ff', true],
    ['srv-1', false],
    ['', false],
    [undefined, false],
  ])('%s is a local id: %s', (id, local) => {
    expect(isLocalEntityId(id)).toBe(local);
  });

  it.each([
    ['2021', '2021-01-01'],
    ['2021-07', '2021-07-01'],
    [' 2021-07-09 ', '2021-07-09'],
    ['2021-07-09 extra', undefined],
    ['July 2021', undefined],
    ['', undefined],
  ])('the date %j is sent as %j', (text, date) => {
    expect(normalizePublishDate(text)).toBe(date);
  });

  // Zotero's stored date (the parsed date, then what the user typed) and plain dates: the row shows
  // the year the store holds, the detail and the service's body take the parsed date.
  it.each([
    ['Zotero, year and month', '2019-03-00 2019-03', '2019', '2019-03', '2019-03-01'],
    ['Zotero, full date', '2021-07-09 9 July 2021', '2021', '2021-07-09', '2021-07-09'],
    ['Zotero, year only', '2016-00-00 2016', '2016', '2016', '2016-01-01'],
    ['Zotero, no year given', '0000-00-00 n.d.', null, undefined, undefined],
    ['a plain date', '1991-02-01', '1991', '1991-02-01', '1991-02-01'],
    ['a plain year and month', '2019-03', '2019', '2019-03', '2019-03-01'],
    ['text with a year in it', 'March 2021', '2021', undefined, undefined],
    ['no date', undefined, null, undefined, undefined],
  ])('%s (%j): year %j, date %j, sent as %j', (_name, date, year, parsed, sent) => {
    expect(zoteroDate(date)).toBe(parsed);
    // The import stores the year of the date (its native rule gives these years).
    const item = localItem('zotero:1:D', {
      year,
      rawZoteroJson: JSON.stringify({ key: 'D', fields: date === undefined ? { title: 'T' } : { title: 'T', date } }),
    });
    const row = buildCollectionItemFromLocal(item, []);
    expect(row.publish_date).toBe(year ?? undefined);
    const detail = { item, primaryFile: null, primaryFileAbsolutePath: null };
    // Without a date of its own the detail falls back to the stored year.
    expect(buildDetailResponseFromLocal(detail, item.id).publish_date).toBe(parsed ?? year ?? '');
    expect(buildLocalUpdateItemPayload(detail).publish_date).toBe(sent ?? (year ? `${year}-01-01` : undefined));
  });

  it.each([
    ['2017-06-12', '2017'],
    ['2016', '2016'],
    ['', null],
    ['n.d.', null],
    ['0000-00-00', null],
    [null, null],
  ])('a service date %j is stored with the year %j', (date, year) => {
    expect(yearOf(date)).toBe(year);
  });

  it('a row without server JSON is built with its file rows; bad authors are left out', () => {
    const row = buildCollectionItemFromLocal(localItem('zotero:1:A', { authorsJson: 'not json', title: null }), [
      localFile('zotero-file:1', 'zotero:1:A', { originalFileName: null }),
      localFile('zotero-file:2', 'zotero:1:B'),
    ]);
    expect(row).toMatchObject({ id: 'zotero:1:A', title: null, item_type: 'journal_article', status: 'Completed', attachment_count: 1 });
    expect('authors' in row).toBe(false);
    expect(row.children).toMatchObject([{ id: 'zotero-file:1', title: 'PDF', status: 'No_Source', created_at: '2025-01-01T00:00:00Z' }]);
  });

  it('a row with server JSON keeps its children and takes the larger attachment count', () => {
    const raw = JSON.stringify({ id: 'srv-1', title: 'T', attachment_count: 3, children: [{ id: 'c1' }] });
    const row = buildCollectionItemFromLocal(localItem('srv-1', { origin: 'server', rawServerJson: raw, authorsJson: '["A"]' }), []);
    expect(row).toMatchObject({ attachment_count: 3, source_origin: 'remote', children: [{ id: 'c1', authors: ['A'], source_origin: 'remote' }] });
  });

  it('a shadow takes the copy service fields and keeps its own bibliographic ones', () => {
    const shadow = localItem('zotero:1:S', { serverId: 'srv-5', title: '', year: '2020', syncStatus: 'synced' });
    const copy = localItem('srv-5', { origin: 'server', serverId: null, title: 'Copy', year: '1999', syncStatus: 'dirty', rawServerJson: '{}' });
    expect(mergeLocalShadowWithRemote(shadow, copy)).toMatchObject({
      id: 'zotero:1:S',
      serverId: 'srv-5',
      title: 'Copy',
      year: '2020',
      syncStatus: 'dirty',
      rawServerJson: '{}',
    });
  });

  it('coalescing drops only copies whose shadow is on the page', () => {
    const { items, dedupedCount } = coalesceLocalItemsByServerId([
      localItem('srv-1', { origin: 'server' }),
      localItem('zotero:1:S', { serverId: 'srv-1' }),
      localItem('srv-2', { origin: 'server' }),
      localItem('zotero:1:T', { serverId: 'srv-9' }),
    ]);
    expect(items.map((item) => item.id)).toEqual(['zotero:1:S', 'srv-2', 'zotero:1:T']);
    expect(dedupedCount).toBe(1);
  });

  it('a flat page becomes a tree with the flags of its children, and old children are kept', () => {
    const page = normalizeItemsResponse({
      items: [
        { id: 'p', title: 'P', parent_item_id: null },
        { id: 'c', title: 'C', parent_item_id: 'p', indexed: true, duplicate_by_title: false },
      ],
    });
    expect(page.items).toMatchObject([{ id: 'p', indexed: true, duplicate_by_title: false, source_origin: 'remote', children: [{ id: 'c', source_origin: 'remote' }] }]);
    const next = mergeChildrenFromExistingPayload({ items: [{ id: 'p', title: 'P' }] }, page);
    expect(next.items).toMatchObject([{ id: 'p', attachment_count: 1, children: [{ id: 'c' }] }]);
  });

  const detail = (over: Parameters<typeof localItem>[1] = {}) => ({
    item: localItem('zotero:1:A', {
      title: 'A paper',
      year: '2019',
      rawZoteroJson: JSON.stringify({ key: 'AB', fields: { publicationTitle: 'J. Test', date: '2019-05' } }),
      ...over,
    }),
    primaryFile: localFile('zotero-file:f', 'zotero:1:A', { originalFileName: 'a.pdf' }),
    primaryFileAbsolutePath: '/data/accounts/u1/files/a.pdf',
  });

  it('a file request answers the item id, an attachment and the file URL', () => {
    expect(buildDetailResponseFromLocal(detail(), 'zotero-file:f')).toMatchObject({
      id: 'zotero:1:A',
      item_type: 'attachment',
      title: 'a.pdf',
      url: 'file:///data/accounts/u1/files/a.pdf',
      attachment_path: 'file:///data/accounts/u1/files/a.pdf',
      publication: 'J. Test',
      total_pages: 1,
      metadata: { citationKey: 'AB', date: '2019-05', title: 'A paper' },
    });
    const itemAnswer = buildDetailResponseFromLocal(detail(), 'zotero:1:A');
    expect(itemAnswer).toMatchObject({ title: 'A paper', item_type: 'journal_article', url: '' });
    expect('attachment_path' in itemAnswer).toBe(false);
  });

  it('the service payload is built from the local fields, and bad stored JSON throws', () => {
    expect(buildLocalUpdateItemPayload(detail())).toMatchObject({ title: 'A paper', authors: [], publication: 'J. Test', publish_date: '2019-05-01' });
    expect(() => buildLocalUpdateItemPayload(detail({ authorsJson: '[broken' }))).toThrow();
    expect(buildDetailResponseFromLocal(detail({ authorsJson: '[broken' }), 'zotero:1:A').authors).toEqual([]);
  });
});
