// The remote library: libraries, reader annotations and notes, translations, collections, items,
// attachments, imports, public collections and the trash.
import { httpClient, type QueryParams } from '../httpClient';
import { enc, type Rec } from './pathParam';

export const libraryService = {
  getLibraries: (params?: QueryParams) => httpClient.get('kb/knowledge_base/list', params),
  createLibrary: (record: Rec) => httpClient.post('kb/knowledge_base/new', record),
  updateLibrary: (record: Rec & { knowledge_base_id: string }) =>
    httpClient.put(`kb/knowledge_base/update/${enc(record.knowledge_base_id)}`, record),
  delLibrary: (record: Rec & { knowledge_base_id: string }) =>
    httpClient.delete(`kb/knowledge_base/delete/${enc(record.knowledge_base_id)}`, record),
  getPDFComments: (itemId: string) => httpClient.get(`kb/annotations/${enc(itemId)}/annotations`),
  postPDFComment: (record: Rec & { itemId: string; annotationID?: string }) =>
    record.annotationID
      ? httpClient.put(`kb/annotations/${enc(record.itemId)}/annotations/${enc(record.annotationID)}`, {
          rawData: record.rawData,
          selectedText: record.selectedText,
        })
      : httpClient.post(`kb/annotations/${enc(record.itemId)}/annotations`, record),
  deletePDFComment: (itemId: string, annotationId: string) =>
    httpClient.delete(`kb/annotations/${enc(itemId)}/annotations/${enc(annotationId)}`),
  getPDFInks: (itemId: string) => httpClient.get(`kb/inks/${enc(itemId)}/inks`),
  postPDFInk: (record: Rec & { itemId: string; inkId?: string }) =>
    record.inkId
      ? httpClient.put(`kb/inks/${enc(record.itemId)}/inks/${enc(record.inkId)}`, { rawData: record.rawData })
      : httpClient.post(`kb/inks/${enc(record.itemId)}/inks`, record),
  deletePDFInk: (itemId: string, inkId: string) => httpClient.delete(`kb/inks/${enc(itemId)}/inks/${enc(inkId)}`),
  getPDFNote: (itemId: string) => httpClient.get(`kb/notes/${enc(itemId)}/note`),
  postPDFNote: (itemId: string, note: unknown) => httpClient.put(`kb/notes/${enc(itemId)}/note`, { note }),
  batchUpdateStatus: (record: Rec) => httpClient.post('kb/items/batch/status', record),
  getMetadataByTitle: (title: string) => httpClient.post('kb/metadata/title-metadata', { title }),
  getIndexCount: () => httpClient.get<{ indexed_count: number }>('kb/libraries/indexed_count'),
  getTranslationCache: (itemId: string, language: string) =>
    httpClient.get(`kb/translations/${enc(itemId)}/oss_cache`, { target_lang: language }),
  triggerTranslationJob: (itemId: string, language: string) =>
    httpClient.post(`kb/translations/${enc(itemId)}/jobs?target_lang=${enc(language)}`),
  batchTranslateItems: (itemId: string, paragraphs: unknown, language: string, signal?: AbortSignal) =>
    httpClient.post(`kb/translations/${enc(itemId)}/batch`, { paragraphs, target_lang: language }, undefined, signal),
  translateText: (text: string, language: string) =>
    httpClient.post('kb/translations/translate', { text, target_lang: language }),
  explainText: ({ content, intent, language }: { content: string; intent: string; language: string }) =>
    httpClient.post('kb/ai/explain', { content, intent, language, contentType: 'text' }),
  fetchBlog: (record: Rec) => httpClient.post('community/paper/summary/v2', record),
  shareBlog: (summaryId: string) => httpClient.post('community/paper/summary/v2/share', { summary_id: summaryId }),
};

export const collectionService = {
  getCollections: (params?: QueryParams) => httpClient.get('kb/collections', params),
  createCollection: (record: Rec) => httpClient.post('kb/collections', record),
  updateCollection: ({ id, ...rest }: Rec & { id: string }) => httpClient.patch(`kb/collections/${enc(id)}`, rest),
  deleteCollection: ({ id, mode = 'collection_only' }: { id: string; mode?: string }) =>
    httpClient.delete(`kb/collections/${enc(id)}?mode=${enc(mode)}`),
  moveCollection: ({ id, dest_parent_id }: { id: string; dest_parent_id: unknown }) =>
    httpClient.post(`kb/collections/${enc(id)}/move`, { dest_parent_id }),
  copyCollection: ({ id, dest_parent_id }: { id: string; dest_parent_id: unknown }) =>
    httpClient.post(`kb/collections/${enc(id)}/copy`, { dest_parent_id }),
  getCollectionTreeList: () => httpClient.get('kb/collections/all'),
  getItems: (params: Rec & { collection_id: string }) =>
    httpClient.get(`kb/collections/${enc(params.collection_id)}/items`, params),
  addToCollection: ({ collection_id, item_ids }: { collection_id: string; item_ids: unknown }) =>
    httpClient.post(`kb/collections/${enc(collection_id)}/items`, { item_ids }),
  removeFromCollection: ({ collection_id, item_ids }: { collection_id: string; item_ids: unknown }) =>
    httpClient.delete(`kb/collections/${enc(collection_id)}/items`, { item_ids }),
  batchMoveItems: ({ item_ids, src_collection_id, dest_collection_id }: Rec) =>
    httpClient.post('kb/collections/move-items', { item_ids, src_collection_id, dest_collection_id }),
  getLibraryItems: (params?: QueryParams) => httpClient.get('kb/libraries/items', params),
  getUserUsage: () => httpClient.get('kb/libraries/usage'),
  createTopLevelItem: (record: Rec) => httpClient.post('kb/items', record),
  getItem: (id: string) => httpClient.get(`kb/items/${enc(id)}`),
  getItemDetail: (id: string) => httpClient.get(`kb/items/${enc(id)}`),
  updateItem: (id: string, record: Rec) => httpClient.patch(`kb/items/${enc(id)}`, record),
  getItemChildren: (id: string) => httpClient.get(`kb/items/${enc(id)}/children`),
  deleteItem: ({ item_ids }: { item_ids: unknown }) => httpClient.post('kb/items/batch/delete', { item_ids }),
  retryIndexing: ({ item_id }: { item_id: string }) => httpClient.post(`kb/items/${enc(item_id)}/indexing`),
  /** Answers the failure itself instead of failing. */
  getFileContent: (id: string): Promise<unknown> =>
    httpClient.get(`kb/items/content/${enc(id)}`).catch((error: unknown) => error),
  getCategories: (record: { lang?: string }) => httpClient.get(`kb/items/categories?lang=${enc(record.lang ?? '')}`),
  createAttachment: (record: Rec) => httpClient.post('kb/items/attachment', record),
  multipleDeleteAttachments: (record: Rec) => httpClient.post('kb/items/attachments/multiple-delete', record),
  getOssConfig: (record: Rec) => httpClient.post('kb/items/oss-credential', record),
  importPdfToCollection: (record: Rec) => httpClient.post('kb/items/import/pdf-url', record),
  cacheImportPdf: (pdfUrl: string) => httpClient.post('kb/items/import/pdf-url/cache', { pdf_url: pdfUrl }),
  cacheAttachmentToCollectionFromPdfUrl: (urlHash: string, metadata: unknown) =>
    httpClient.post('kb/items/attachment/cache', { url_hash: urlHash, metadata }),
  importToCollection: (record: Rec) => httpClient.post('kb/items/import/metadata', record),
  batchImportPdf: ({ items, collection_id }: { items: unknown; collection_id: unknown }) =>
    httpClient.post('kb/items/import/batch', { items, collection_id }),
  exportItems: ({ item_ids }: { item_ids: unknown }) => httpClient.post('kb/items/batch/bib', { item_ids }),
  restoreItems: ({ item_ids }: { item_ids: unknown }) =>
    httpClient.post('kb/trash/trash/items/batch/restore', { item_ids }),
  restoreCollections: ({ collection_ids }: { collection_ids: unknown }) =>
    httpClient.post('kb/trash/trash/collections/batch/restore', { collection_ids }),
  getPublicCollections: (page = 1, pageSize = 30) =>
    httpClient.get('kb/public_collections', { page, page_size: pageSize }),
  publishCollection: (id: string, record: Rec) => httpClient.post(`kb/public_collections/${enc(id)}/publish`, record),
  getPublicCollectionDetail: (slug: string) => httpClient.get(`kb/public_collections/slug/${enc(slug)}`),
  getPublicCollectionPapers: (slug: string, page = 1, pageSize = 10) =>
    httpClient.get(`kb/public_collections/slug/${enc(slug)}/items`, { page_size: pageSize, page }),
  getCollectionItemMetadata: (collectionId: string, itemId: string) =>
    httpClient.get(`kb/public_collections/${enc(collectionId)}/items/${enc(itemId)}/metadata`),
};

export const trashService = {
  getTrashCollections: (params?: QueryParams) => httpClient.get('kb/trash/trash/collections', params),
  getTrashItems: (params?: QueryParams) => httpClient.get('kb/trash/trash/items', params),
};
