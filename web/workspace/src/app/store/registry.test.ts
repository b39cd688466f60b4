// The library, reader, object-store, quick-read and trash thunks, tried by what they do: the request
// each sends to the service and the state it leaves; and the registry the start-up code uses.
import { afterEach, describe, expect, it } from 'vitest';

import { useServiceFixtures } from '../../test/service';
import { getTrashCollections, getTrashItems } from '../../entities/localLibrary';
import {
  batchUpdateStatus,
  deletePDFComment,
  deletePDFInk,
  getIndexCount,
  getLibraries,
  getPDFComments,
  getPDFInks,
  getPDFNote,
  postPDFComment,
  postPDFInk,
  postPDFNote,
} from '../../features/library/librarySlice';
import { getOssConfig, ossImport } from '../../features/oss/ossThunks';
import { fetchPdfContent } from '../../features/pdf/pdfThunks';
import {
  createQuickReadPage,
  fetchQuickReadPaperCitedBy,
  fetchQuickReadPaperReferences,
  getQuickReadPageInfo,
} from '../../features/quickRead/quickReadSlice';
import { createAppStore } from './createAppStore';
import { thunks } from '.';

const service = useServiceFixtures();

afterEach(() => window.localStorage.clear());

type AppState = ReturnType<ReturnType<typeof createAppStore>['store']['getState']>;

interface Case {
  name: string;
  run: () => unknown;
  method: string;
  path: string;
  body?: unknown;
  query?: Record<string, string>;
  state?: (state: AppState) => unknown;
  expected?: unknown;
  answer?: unknown;
  before?: () => unknown;
}

const CASES: Case[] = [
  {
    name: 'library.getLibraries',
    run: () => getLibraries({ page: 1 }),
    method: 'GET',
    path: '/api/v1/kb/knowledge_base/list',
    query: { page: '1' },
    state: (s) => s.library.libraries,
    expected: [{ knowledge_base_id: 'kb-1', name: 'Default' }],
  },
  {
    name: 'library.getPDFComments',
    run: () => getPDFComments('srv-1'),
    method: 'GET',
    path: '/api/v1/kb/annotations/srv-1/annotations',
    state: (s) => s.library.comments['srv-1'],
    expected: [{ id: 'an-1', selectedText: 'attention', rawData: '{}' }],
  },
  {
    name: 'library.postPDFComment (new)',
    run: () => postPDFComment({ itemId: 'srv-1', selectedText: 'residual', rawData: '{}' }),
    method: 'POST',
    path: '/api/v1/kb/annotations/srv-1/annotations',
    body: { itemId: 'srv-1', selectedText: 'residual', rawData: '{}' },
    state: (s) => s.library.comments['srv-1']?.map((row) => row.id),
    expected: ['an-2'],
  },
  {
    name: 'library.postPDFComment (edit)',
    before: () => getPDFComments('srv-1'),
    run: () => postPDFComment({ itemId: 'srv-1', annotationID: 'an-1', selectedText: 'attention heads', rawData: '{}' }),
    method: 'PUT',
    path: '/api/v1/kb/annotations/srv-1/annotations/an-1',
    body: { rawData: '{}', selectedText: 'attention heads' },
    state: (s) => s.library.comments['srv-1']?.map((row) => row.selectedText),
    expected: ['attention heads'],
  },
  {
    name: 'library.deletePDFComment',
    before: () => getPDFComments('srv-1'),
    run: () => deletePDFComment({ itemId: 'srv-1', annotationId: 'an-1' }),
    method: 'DELETE',
    path: '/api/v1/kb/annotations/srv-1/annotations/an-1',
    state: (s) => s.library.comments['srv-1'],
    expected: [],
  },
  {
    name: 'library.getPDFInks',
    run: () => getPDFInks('srv-1'),
    method: 'GET',
    path: '/api/v1/kb/inks/srv-1/inks',
    state: (s) => s.library.inks['srv-1']?.map((row) => row.id),
    expected: ['ink-1'],
  },
  {
    name: 'library.postPDFInk',
    before: () => getPDFInks('srv-1'),
    run: () => postPDFInk({ itemId: 'srv-1', rawData: '{}' }),
    method: 'POST',
    path: '/api/v1/kb/inks/srv-1/inks',
    body: { itemId: 'srv-1', rawData: '{}' },
    state: (s) => s.library.inks['srv-1']?.map((row) => row.id),
    expected: ['ink-1', 'ink-2'],
  },
  {
    name: 'library.deletePDFInk',
    before: () => getPDFInks('srv-1'),
    run: () => deletePDFInk({ itemId: 'srv-1', inkId: 'ink-1' }),
    method: 'DELETE',
    path: '/api/v1/kb/inks/srv-1/inks/ink-1',
    state: (s) => s.library.inks['srv-1'],
    expected: [],
  },
  {
    name: 'library.getPDFNote',
    run: () => getPDFNote('srv-1'),
    method: 'GET',
    path: '/api/v1/kb/notes/srv-1/note',
    state: (s) => s.library.notes['srv-1'],
    expected: 'Read section 3 again.',
  },
  {
    name: 'library.postPDFNote',
    run: () => postPDFNote({ itemId: 'srv-1', note: 'Section 3 read.' }),
    method: 'PUT',
    path: '/api/v1/kb/notes/srv-1/note',
    body: { note: 'Section 3 read.' },
    state: (s) => s.library.notes['srv-1'],
    expected: 'Section 3 read.',
  },
  {
    name: 'library.batchUpdateStatus',
    run: () => batchUpdateStatus({ item_ids: ['srv-1', 'srv-2'], status: 'read' }),
    method: 'POST',
    path: '/api/v1/kb/items/batch/status',
    body: { item_ids: ['srv-1', 'srv-2'], status: 'read' },
    answer: { updated: 2 },
  },
  {
    name: 'library.getIndexCount',
    run: () => getIndexCount(),
    method: 'GET',
    path: '/api/v1/kb/libraries/indexed_count',
    state: (s) => typeof s.library.indexedCount,
    expected: 'number',
  },
  {
    name: 'pdf.fetchPdfContent',
    run: () => fetchPdfContent('srv-1-pdf'),
    before: () => service.answerWithFixture('item-content'),
    method: 'GET',
    path: '/api/v1/kb/items/content/srv-1-pdf',
    answer: { id: 'srv-1-pdf', pdf_url: 'http://127.0.0.1:18080/files/first.pdf', total_pages: 1 },
  },
  {
    name: 'oss.getOssConfig',
    run: () => getOssConfig({ file_name: 'notes.pdf' }),
    method: 'POST',
    path: '/api/v1/kb/knowledge_documents/upload/oss-credential',
    body: { file_name: 'notes.pdf' },
    answer: { access_key_id: 'STS.doc-id', bucket: 'tsr-docs', object_key: 'docs/u1/notes.pdf' },
  },
  {
    name: 'oss.ossImport',
    run: () => ossImport({ object_key: 'docs/u1/notes.pdf' }),
    method: 'POST',
    path: '/api/v1/kb/knowledge_documents/upload/oss_import',
    body: { object_key: 'docs/u1/notes.pdf' },
    answer: { document_id: 'doc-9' },
  },
  {
    name: 'quickRead.createQuickReadPage',
    run: () => createQuickReadPage({ root_id: 'r-1', paper_id: 'p-1' }),
    method: 'POST',
    path: '/api/v1/community/paper/read-page/open',
    body: { root_id: 'r-1', paper_id: 'p-1', rood_id: 'r-1' },
    state: (s) => [typeof s.quickRead.page?.id, s.quickRead.loading],
    expected: ['string', false],
  },
  {
    name: 'quickRead.getQuickReadPageInfo',
    run: () => getQuickReadPageInfo({ id: 'rp-1' }),
    method: 'POST',
    path: '/api/v1/community/paper/read-page/info',
    body: { id: 'rp-1' },
    state: (s) => s.quickRead.page?.title,
    expected: 'Attention Is All You Need',
  },
  {
    name: 'quickRead.fetchQuickReadPaperReferences',
    run: () => fetchQuickReadPaperReferences({ paper_id: 'p-1' }),
    method: 'POST',
    path: '/api/v1/community/paper/references',
    body: { paper_id: 'p-1' },
    state: (s) => s.quickRead.references.length > 0,
    expected: true,
  },
  {
    name: 'quickRead.fetchQuickReadPaperCitedBy',
    run: () => fetchQuickReadPaperCitedBy({ paper_id: 'p-1' }),
    method: 'POST',
    path: '/api/v1/community/paper/cited-by',
    body: { paper_id: 'p-1' },
    state: (s) => s.quickRead.citedBy.map((row) => row.id),
    expected: ['c1'],
  },
  {
    name: 'trash.getTrashItems',
    run: () => getTrashItems({ page: 1, page_size: 20 }),
    method: 'GET',
    path: '/api/v1/kb/trash/trash/items',
    query: { page: '1', page_size: '20' },
    state: (s) => [s.trash.items?.items.map((row) => row.id), s.trash.loading],
    expected: [['srv-8'], false],
  },
  {
    name: 'trash.getTrashCollections',
    run: () => getTrashCollections({ page: 1, page_size: 20 }),
    method: 'GET',
    path: '/api/v1/kb/trash/trash/collections',
    query: { page: '1', page_size: '20' },
    state: (s) => Array.isArray(s.trash.collections?.items),
    expected: true,
  },
];

describe('the thunks', () => {
  it.each(CASES)('$name sends its request and keeps what it answers', async (item) => {
    const { store } = createAppStore();
    const before = item.before?.();
    if (before && typeof before === 'function') await store.dispatch(before as never);
    const action = (await store.dispatch(item.run() as never)) as { type: string; payload: unknown };
    expect(action.type.endsWith('/fulfilled')).toBe(true);
    const request = service.lastRequest();
    expect([request.method, request.url.pathname]).toEqual([item.method, item.path]);
    if (item.body !== undefined) expect(JSON.parse(request.body)).toEqual(item.body);
    if (item.query) expect(Object.fromEntries(request.url.searchParams)).toEqual(item.query);
    if (item.answer !== undefined) expect(action.payload).toEqual(item.answer);
    if (item.state) expect(item.state(store.getState())).toEqual(item.expected);
  });

  it('a file whose content the service cannot find rejects with its message', async () => {
    const { store } = createAppStore();
    const action = await store.dispatch(fetchPdfContent('nope'));
    expect(action.type).toBe('pdf/fetchPdfContent/rejected');
    expect(action.payload).toMatchObject({ code: 'fileContentFailed', message: expect.stringContaining('Item not found') });
  });
});

describe('the thunk registry', () => {
  it('every group of the registry holds thunks', () => {
    for (const [group, members] of Object.entries(thunks)) {
      if (typeof members === 'function') continue;
      expect(Object.keys(members).length, group).toBeGreaterThan(0);
      for (const thunk of Object.values(members)) expect(typeof thunk, group).toBe('function');
    }
  });
});
