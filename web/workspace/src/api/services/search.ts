// Search, quick search, advertisements and text moderation.
import { getSeoOssUrl } from '@tessarka/common/env';
import { httpClient } from '../httpClient';
import type { Rec } from './pathParam';

async function fetchExampleList(file: string, failure: string): Promise<unknown> {
  const response = await fetch(`${getSeoOssUrl()}/search_examples/${file}`);
  if (response.status < 200 || response.status > 299) {
    throw new Error(`${failure}: ${response.status} ${response.statusText}`);
  }
  return response.json();
}

export const searchService = {
  search: (query: string, docId?: string) => httpClient.post('search', { query, docId }),
  semanticSearch: (query: string, docId?: string) => httpClient.post('search/semantic', { query, docId }),
  advancedSearch: (record: Rec) => httpClient.post('search/advanced', record),
  shareSession: (sessionId: string) => httpClient.post('search/completion/shared', { session_id: sessionId }),
  getSessionInfo: (record: Rec) => httpClient.post('search/sessions/info', record),
  tableBatchExa: (runIds: string[], fields: unknown) => httpClient.post('search/exa/batch', { run_ids: runIds, fields }),
  tableExaColumns: (sessionId: string) => httpClient.post('search/exa/columns', { session_id: sessionId }),
  updateExaColumn: (sessionId: string, tableName: string, restore: unknown) =>
    httpClient.post('search/exa/column', { session_id: sessionId, table_name: tableName, restore }),
  fetchOnboardingList: () => fetchExampleList('examples.json', 'Failed to fetch onboarding list'),
  fetchQuickExamplesList: () => fetchExampleList('examples_quick.json', 'Failed to fetch quick examples list'),
};

export interface QuickSearchVoteRecord {
  attr?: unknown;
  serp_id?: unknown;
  session_id?: unknown;
  vote?: unknown;
  [member: string]: unknown;
}

export function buildQuickSearchVoteRequest(record: QuickSearchVoteRecord): { path: string; data: Rec } {
  const { attr, serp_id, session_id, vote } = record;
  return { path: 'search/quick-search/vote', data: { attr, serp_id, session_id, vote } };
}

export const quickSearchService = {
  quickSearch: (record: Rec) => httpClient.post('search/quick-search', record),
  vote: (record: QuickSearchVoteRecord) => {
    const { path, data } = buildQuickSearchVoteRequest(record);
    return httpClient.post(path, data);
  },
};

export const adService = {
  matchAdvertisement: (record: Rec) => httpClient.post('ad/ad/match', record),
  closeSessionAdvertisement: (record: Rec) => httpClient.post('ad/ad/session/close', record),
};

export interface ModerationAnswer {
  Data?: { RiskLevel?: string } | null;
  [member: string]: unknown;
}

export const commonService = {
  checkModerationText: ({ content }: { content: string }) =>
    httpClient.post<ModerationAnswer>('kb/chat/moderation/text', { content }),
};
