// Services of the public site pages, on the plain client that answers null instead of failing.
import type { Headers } from '../httpClient';
import { serverApiClient } from '../serverApiClient';
import { enc, type Rec } from './pathParam';

export const serverCollectionService = {
  getPublicCollectionDetail: (slug: string) => serverApiClient.get(`kb/public_collections/slug/${enc(slug)}`),
  getPublicCollections: (page = 1, pageSize = 500) =>
    serverApiClient.get('kb/public_collections', { page, page_size: pageSize }),
};

export const serverSurveyService = {
  surveyList: ({ page = 1, page_size = 10000 }: { page?: number; page_size?: number } = {}) =>
    serverApiClient.get('search/seo/content', { category: 'survey', page, page_size }),
};

export const serverQuickReadService = {
  fetchReadPageInfo: (record: Rec) => serverApiClient.post('community/paper/read-page/info', record),
  fetchQuickReadPaperTLDR: (record: Rec) => serverApiClient.post('community/paper/tldr', record),
  createQuickReadPage: (record: Rec, headers?: Headers) =>
    serverApiClient.post('community/paper/read-page/open', { ...record, rood_id: record.root_id }, { headers }),
};
