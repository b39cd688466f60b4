import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { API_BASE_URL } from '../httpClient';
import {
  CHAT_STREAM_BREAK_MODEL,
  chatService,
  collectionService,
  communityService,
  downloadFileByUrl,
  feedsService,
  inspirationService,
  kDocsService,
  libraryService,
  librarySurveyService,
  projectsService,
  quickReadService,
  quickSearchService,
  searchService,
  searchSurveyService,
  sessionService,
  surveyService,
  tavrixService,
  teamService,
  userService,
} from '.';

let fetchSpy: MockInstance<typeof fetch>;

const envelope = (data: unknown = null) =>
  new Response(JSON.stringify({ success: true, data }), { status: 200, headers: { 'Content-Type': 'application/json' } });

beforeEach(() => {
  fetchSpy = vi.spyOn(globalThis, 'fetch').mockImplementation(async () => envelope({ ok: true }));
});
afterEach(() => {
  vi.restoreAllMocks();
  window.history.replaceState(null, '', '/');
});

function sent() {
  const [input, init = {}] = fetchSpy.mock.calls[fetchSpy.mock.calls.length - 1];
  const url = new URL(String(input));
  const body = typeof init.body === 'string' ? JSON.parse(init.body) : init.body;
  return { method: init.method, path: url.pathname.replace(/^\/api\/v1\//, '') + url.search, body };
}

describe('catalogue operations build their requests', () => {
  it.each([
    ['fetchSessions, library chat', () => sessionService.fetchSessions({ a: 1 }, true), 'POST', 'kb/chat/sessions/list', { a: 1 }],
    ['fetchSessions, search', () => sessionService.fetchSessions({ a: 1 }), 'POST', 'search/sessions/list', { a: 1 }],
    ['getChatHistory, library chat', () => chatService.getChatHistory({}, true), 'POST', 'kb/chat/history', {}],
    ['getChatHistory, search', () => chatService.getChatHistory({}, false), 'POST', 'search/history', {}],
    ['seoContent without language', () => surveyService.seoContent('deep-learning'), 'GET', 'search/seo/content/deep-learning', undefined],
    ['seoContent with language', () => surveyService.seoContent('deep-learning', 'zh'), 'GET', 'search/seo/content/deep-learning/zh', undefined],
    ['quick-search vote sends only four members', () => quickSearchService.vote({ attr: 'like', serp_id: 's', session_id: 'x', vote: 1, extra: true }), 'POST', 'search/quick-search/vote', { attr: 'like', serp_id: 's', session_id: 'x', vote: 1 }],
    ['quick-read page sends root_id and rood_id', () => quickReadService.createQuickReadPage({ root_id: 'r9', paper: 'p' }), 'POST', 'community/paper/read-page/open', { root_id: 'r9', paper: 'p', rood_id: 'r9' }],
    ['postPDFComment with an annotation id: PUT of two members', () => libraryService.postPDFComment({ itemId: 'i1', annotationID: 'a1', rawData: 'rd', selectedText: 'st', color: 'red' }), 'PUT', 'kb/annotations/i1/annotations/a1', { rawData: 'rd', selectedText: 'st' }],
    ['postPDFComment without one: POST of the record', () => libraryService.postPDFComment({ itemId: 'i1', rawData: 'rd' }), 'POST', 'kb/annotations/i1/annotations', { itemId: 'i1', rawData: 'rd' }],
    ['postPDFInk with an ink id', () => libraryService.postPDFInk({ itemId: 'i1', inkId: 'k', rawData: 'rd', page: 2 }), 'PUT', 'kb/inks/i1/inks/k', { rawData: 'rd' }],
    ['deleteCollection default mode', () => collectionService.deleteCollection({ id: 'c1' }), 'DELETE', 'kb/collections/c1?mode=collection_only', undefined],
    ['updateCollection without its id', () => collectionService.updateCollection({ id: 'c1', name: 'n' }), 'PATCH', 'kb/collections/c1', { name: 'n' }],
    ['getItems sends the whole record as query', () => collectionService.getItems({ collection_id: 'c1', page: 2 }), 'GET', 'kb/collections/c1/items?collection_id=c1&page=2', undefined],
    ['removeFromCollection: DELETE with a body', () => collectionService.removeFromCollection({ collection_id: 'c1', item_ids: ['a'] }), 'DELETE', 'kb/collections/c1/items', { item_ids: ['a'] }],
    ['projectPatchItem: one member named by the field', () => projectsService.projectPatchItem('i1', 'title', 'New'), 'PATCH', 'kb/items/i1', { title: 'New' }],
    ['getProjects query', () => projectsService.getProjects(), 'GET', 'kb/collections/roots?page=1&page_size=10000&project=true', undefined],
    ['getTranslationCache query', () => libraryService.getTranslationCache('i1', 'zh'), 'GET', 'kb/translations/i1/oss_cache?target_lang=zh', undefined],
    ['triggerTranslationJob query encoded', () => libraryService.triggerTranslationJob('i1', 'zh&x=1'), 'POST', 'kb/translations/i1/jobs?target_lang=zh%26x%3D1', undefined],
    ['explainText adds the content type', () => libraryService.explainText({ content: 'c', intent: 'explain', language: 'en' }), 'POST', 'kb/ai/explain', { content: 'c', intent: 'explain', language: 'en', contentType: 'text' }],
    ['getPublicCollectionPapers defaults', () => collectionService.getPublicCollectionPapers('my-list'), 'GET', 'kb/public_collections/slug/my-list/items?page_size=10&page=1', undefined],
    ['path parameters are percent-encoded', () => teamService.getTeamMembers('a/b c?d'), 'GET', 'teams/a%2Fb%20c%3Fd/members', undefined],
    ['session runs from the record', () => librarySurveyService.getSessionRuns({ survey_session_uuid: 'u-1' }), 'GET', 'kb/library/runs/u-1', undefined],
    ['search survey runs', () => searchSurveyService.getSessionRuns({ survey_session_uuid: 'u-1' }), 'GET', 'search/runs/u-1', undefined],
    ['shared history by uu_id', () => chatService.getShareHistory({ uu_id: 's-1' }), 'GET', 'search/completion/shared/s-1', undefined],
    ['refresh token body', () => userService.refreshToken('rt', 'u1'), 'POST', 'auth/user/refresh', { refresh_token: 'rt', user_id: 'u1' }],
    ['inspiration list with its fixed types', () => inspirationService.getWorkflowList(2), 'GET', 'paperbypass/workflows?page=2&pageSize=100&type=universal_agent,universal_agent_deepseek', undefined],
    ['tavrix pause sends an empty object', () => tavrixService.pauseTask('t1'), 'POST', 'paperbypass/tasks/t1/pause', {}],
    ['verifyStatus keeps its query', () => feedsService.verifyStatus(), 'GET', 'feed/verify-status?channel=arxiv', undefined],
    ['batch delete of documents', () => kDocsService.batchDeleteDocuments(['d1']), 'DELETE', 'kb/knowledge_documents/delete_batch', { ids: ['d1'] }],
    ['comment info', () => communityService.getInfo(), 'GET', 'community/comment/info', undefined],
    ['search with its document id', () => searchService.search('q', 'd'), 'POST', 'search', { query: 'q', docId: 'd' }],
  ])('%s', async (_name, call, method, path, body) => {
    await call();
    expect(sent()).toEqual({ method, path, body });
  });

  it.each([
    ['?utm_source=newsletter', { utm_source: 'newsletter' }],
    ['?utm_source=', {}],
    ['', {}],
  ])('createVisitor on a page with query %j', async (query, metadata) => {
    window.history.replaceState(null, '', `/app/search${query}`);
    await userService.createVisitor({});
    expect(sent().body).toEqual({ metadata });
  });

  it('inspiration answers are mapped', async () => {
    fetchSpy.mockImplementation(async () =>
      envelope({
        workflowId: 'w1',
        runTask: { id: 't1', status: 'done', output: { artifacts: ['out'] }, context: { artifacts: ['ctx'] } },
      }),
    );
    await expect(inspirationService.getWorkflowDetail('w1')).resolves.toMatchObject({
      id: 'w1',
      title: '',
      status: 'done',
      taskId: 't1',
      artifacts: ['out'],
      shared: false,
    });
    await expect(inspirationService.createWorkflow({ language: 'en' })).resolves.toEqual({
      workflowId: 'w1',
      taskId: undefined,
      literatureTaskId: null,
    });
    expect(sent().body).toEqual({ language: 'en', type: 'universal_agent' });
  });

  it('getFileContent answers the failure instead of failing', async () => {
    fetchSpy.mockImplementation(async () => new Response('{"error":{"code":404,"message":"gone"}}', { status: 404 }));
    const answer = await collectionService.getFileContent('x');
    expect(answer).toBeInstanceOf(Error);
    expect((answer as Error).message).toBe('{"code":404,"message":"gone"}');
  });

  it('addresses built without a request', () => {
    expect(tavrixService.getUploadStream('a b/c.pdf', 't&k')).toBe('/paperbypass/upload/stream?path=a%20b%2Fc.pdf&token=t%26k');
    expect(tavrixService.getDownloadStreamUrl('t1', 'artifacts', 'tok')).toBe(
      `${API_BASE_URL}/api/v1/paperbypass/tasks/t1/stream?key=artifacts&token=tok`,
    );
    expect(CHAT_STREAM_BREAK_MODEL).toEqual({ path: '/kb/chat/completion/break', method: 'POST' });
  });

  it('example lists fail with their own text', async () => {
    fetchSpy.mockImplementation(async () => new Response('', { status: 503, statusText: 'Service Unavailable' }));
    await expect(searchService.fetchOnboardingList()).rejects.toThrow(
      'Failed to fetch onboarding list: 503 Service Unavailable',
    );
    await expect(searchService.fetchQuickExamplesList()).rejects.toThrow(
      'Failed to fetch quick examples list: 503 Service Unavailable',
    );
  });
});

describe('downloadFileByUrl', () => {
  beforeEach(() => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: 'jwt-u' });
    URL.createObjectURL = vi.fn(() => 'blob:x');
    URL.revokeObjectURL = vi.fn();
    fetchSpy.mockImplementation(async () => new Response('%PDF', { status: 200 }));
  });

  it.each([
    ['the service origin gets the token', `${API_BASE_URL}/api/v1/files/a.pdf`, 'Bearer jwt-u'],
    ['any other origin gets none', 'https://cdn.example/a.pdf', undefined],
  ])('%s', async (_name, url, authorization) => {
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(() => undefined);
    await downloadFileByUrl(url, 'a.pdf');
    const init = fetchSpy.mock.calls[0][1] as RequestInit;
    expect((init.headers as Record<string, string>).Authorization).toBe(authorization);
    expect(click).toHaveBeenCalledTimes(1);
  });

  it('fails on a status outside 200-299', async () => {
    fetchSpy.mockImplementation(async () => new Response('', { status: 404 }));
    await expect(downloadFileByUrl('https://cdn.example/a.pdf', 'a.pdf')).rejects.toThrow('Download failed: 404');
  });
});
