// Paper summaries, comments and the quick-read page of a paper.
import { httpClient, type StreamOptions } from '../httpClient';
import type { Rec } from './pathParam';

export const communityService = {
  getPaperSummary: (record: Rec) => httpClient.post('community/paper/summary', record),
  commentVote: (record: Rec) => httpClient.post('community/comment/vote', record),
  updateComment: (record: Rec) => httpClient.post('community/comment/update', record),
  newComment: (record: Rec) => httpClient.post('community/comment/new', record),
  deleteComment: (record: Rec) => httpClient.post('community/comment/delete', record),
  getComments: (record: Rec) => httpClient.post('community/comment/list', record),
  getInfo: () => httpClient.get('community/comment/info'),
};

export const quickReadService = {
  // The service reads the root id under the member name "rood_id".
  createQuickReadPage: (record: Rec) =>
    httpClient.post('community/paper/read-page/open', { ...record, rood_id: record.root_id }),
  getQuickReadPageInfo: (record: Rec) => httpClient.post('community/paper/read-page/info', record),
  fetchQuickReadPaperReferences: (record: Rec) => httpClient.post('community/paper/references', record),
  fetchQuickReadPaperCitedBy: (record: Rec) => httpClient.post('community/paper/cited-by', record),
  fetchTLDR: (record: Rec, options?: StreamOptions) => httpClient.sse('community/paper/tldr', record, options),
};
