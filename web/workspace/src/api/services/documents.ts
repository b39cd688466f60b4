// Knowledge documents, uploads and authenticated downloads.
import { httpClient, isServiceOrigin } from '../httpClient';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { enc, type Rec } from './pathParam';

export interface UploadDocumentRecord {
  file: Blob;
  team_id?: unknown;
  knowledge_base_id?: unknown;
  document_purpose?: unknown[];
  tags?: unknown[];
  source_path?: unknown;
}

export const kDocsService = {
  getDocumentList: (record: Rec) => httpClient.post('kb/knowledge_documents/list', record),
  getDocumentNameList: () => httpClient.get('knowledge_documents/name/list'),
  getDocument: (id: string) => httpClient.get(`kb/knowledge_documents/info/${enc(id)}`),
  uploadDocument: (record: UploadDocumentRecord) => {
    const form = new FormData();
    form.append('file', record.file);
    form.append(
      'params',
      JSON.stringify({
        team_id: record.team_id,
        knowledge_base_id: record.knowledge_base_id,
        document_purpose: record.document_purpose ?? ['knowledge_qa'],
        tags: record.tags ?? [],
        upload_type: { type: 'file' },
        source_path: record.source_path,
      }),
    );
    return httpClient.post('kb/knowledge_documents/upload', form);
  },
  docAddToLibrary: (record: Rec) => httpClient.post('kb/knowledge_documents/upload', record),
  updateDocument: (record: Rec) => httpClient.post('kb/knowledge_documents/update_detail', record),
  moveDocument: (record: Rec) => httpClient.post('kb/knowledge_documents/move', record),
  batchMoveDocument: (record: Rec) => httpClient.post('kb/knowledge_documents/move', record),
  deleteDocument: (id: string) => httpClient.delete(`knowledge_documents/delete/${enc(id)}`),
  batchDeleteDocuments: (ids: string[]) => httpClient.delete('kb/knowledge_documents/delete_batch', { ids }),
  getDocumentSession: (record: Rec) => httpClient.post('chat/sessions/doc', record),
  getDocumentContent: (id: string) => httpClient.get(`kb/knowledge_documents/content/${enc(id)}`),
  updateDocumentContent: (record: Rec) => httpClient.post('knowledge_documents/update_content', record),
  getDocumentChunks: (id: string) => httpClient.get(`kb/items/chunks/${enc(id)}`),
  getDocumentSummary: () => httpClient.post('community/paper/summary'),
};

export const ossService = {
  getOssConfig: (record: Rec) => httpClient.post('kb/knowledge_documents/upload/oss-credential', record),
  ossImport: (record: Rec) => httpClient.post('kb/knowledge_documents/upload/oss_import', record),
};

/**
 * Downloads an address and saves it under `fileName`. The user's token is sent only when the
 * address lies on the remote service's own origin. Fails with the answer's `status` when the
 * file server refused, and with the fetch's own error when it could not be reached.
 */
export async function downloadFileByUrl(url: string, fileName: string): Promise<void> {
  const headers: Record<string, string> = {};
  const user = StorageTTL.get<{ token?: unknown }>(STORAGE_KEYS.USER_DATA);
  if (user && typeof user.token === 'string' && user.token && isServiceOrigin(url)) {
    headers.Authorization = `Bearer ${user.token}`;
  }
  const response = await fetch(url, { headers });
  // The status goes with the error, so a caller can say what the file server answered.
  if (response.status < 200 || response.status > 299) throw Object.assign(new Error(`Download failed: ${response.status}`), { status: response.status });
  const blob = await response.blob();
  const objectUrl = URL.createObjectURL(blob);
  try {
    const link = document.createElement('a');
    link.href = objectUrl;
    link.download = fileName;
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    URL.revokeObjectURL(objectUrl);
  }
}
