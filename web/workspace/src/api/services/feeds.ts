// Paper feeds and recommended papers.
import { httpClient, type QueryParams } from '../httpClient';
import type { Rec } from './pathParam';

export const feedsService = {
  getCategoryTree: () => httpClient.get('feed/rss'),
  getFeedUserRss: () => httpClient.get('feed/user_rss'),
  getSubscriptions: () => httpClient.get('feed/subscriptions'),
  setSubscription: (record: Rec) => httpClient.post('feed/subscriptions', record),
  getInterests: () => httpClient.get('feed/interests'),
  setInterests: (record: Rec) => httpClient.post('feed/interests', record),
  verifyInterests: (record: Rec) => httpClient.post('feed/verify', record),
  verifyStatus: () => httpClient.get('feed/verify-status?channel=arxiv'),
  allVerifyPapers: (params?: QueryParams) => httpClient.get('feed/all-verified-papers', params),
  unverifiedPapers: (params?: QueryParams) => httpClient.get('feed/unverified-papers', params),
  setRead: (record: Rec) => httpClient.post('feed/mark-as-read', record),
  deletePapers: (record: Rec) => httpClient.post('feed/batch-delete', record),
  getFeedsSSE: (record: Rec) => httpClient.post('feed/stream-verify', record),
};

export const aifeedsService = {
  trends: (record: Rec) => httpClient.post('aifeed/paper/trends', record),
  aiFeedRecommendations: (record: Rec) => httpClient.post('aifeed/paper/feed', record),
  latest: (record: Rec) => httpClient.post('aifeed/paper/news', record),
  sourceList: () => httpClient.get('aifeed/paper/sources'),
  likeOrDislike: (record: Rec) => httpClient.post('aifeed/paper/like', record),
  getUserConfig: () => httpClient.get('aifeed/user/config'),
  updateUserConfig: (record: Rec) => httpClient.put('aifeed/user/config', record),
  updateIncreaseViewCount: (record: Rec) => httpClient.post('aifeed/paper/view', record),
  getPresetTags: () => httpClient.get('search/tags'),
};
