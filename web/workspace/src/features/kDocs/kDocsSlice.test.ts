import { configureStore } from '@reduxjs/toolkit';

import { pickFixture } from '../../test/pickFixture';
import { useServiceFixtures } from '../../test/service';
import { commentVote, deleteComment, getComments, newComment, updateComment } from '../community/communityThunks';
import { fetchKnowledgeDocumentChunks, kDocsReducer } from './kDocsSlice';

const service = useServiceFixtures();
const makeStore = () => configureStore({ reducer: { kDocs: kDocsReducer } });

test('a fetched chunk is kept; a failing fetch keeps it and records the error', async () => {
  const store = makeStore();
  const answer = await store.dispatch(fetchKnowledgeDocumentChunks('ch 1')).unwrap();
  expect(answer.item?.id).toBe('item-1');
  expect(service.lastRequest().url.pathname).toBe('/api/v1/kb/items/chunks/ch%201');
  expect(store.getState().kDocs).toMatchObject({ documentChunks: { id: 'ch1' }, documentChunksLoading: false });

  pickFixture(service, 'kdocs-chunk-refused');
  await store.dispatch(fetchKnowledgeDocumentChunks('ch1'));
  expect(store.getState().kDocs.documentChunks).toMatchObject({ id: 'ch1' });
  expect(store.getState().kDocs.documentChunksError?.code).toBe('knowledgeChunksFailed');
  expect(store.getState().kDocs.documentChunksError?.message).toContain('chunk not found');
});

test.each([
  ['getComments', getComments({ paper_id: 'p', title: 't', page: 1, page_size: 20 }), 'comment/list', { paper_id: 'p', title: 't', page: 1, page_size: 20 }],
  ['a reply', newComment({ paper_id: 'p', parent_id: 'c1', title: 'ignored', content: 'x' }), 'comment/new', { paper_id: 'p', parent_id: 'c1', content: 'x' }],
  ['a new thread', newComment({ paper_id: 'p', title: 'T', content: 'x' }), 'comment/new', { paper_id: 'p', title: 'T', content: 'x' }],
  ['updateComment', updateComment({ comment_id: 'c1', content: 'y' }), 'comment/update', { comment_id: 'c1', content: 'y' }],
  ['deleteComment', deleteComment({ comment_id: 'c1' }), 'comment/delete', { comment_id: 'c1' }],
  ['commentVote', commentVote({ comment_id: 'c1', op: 'like' }), 'comment/vote', { comment_id: 'c1', op: 'like' }],
])('%s posts its fields', async (_name, thunk, path, body) => {
  const result = await makeStore().dispatch(thunk as never);
  expect((result as { type: string }).type).toMatch(/fulfilled$/);
  expect(service.lastRequest().url.pathname).toBe(`/api/v1/community/${path}`);
  expect(JSON.parse(service.lastRequest().body)).toEqual(body);
});

test('a comment call that fails with an Error rejects with its code and message', async () => {
  pickFixture(service, 'comment-vote-refused');
  const result = await makeStore().dispatch(commentVote({ comment_id: 'c1', op: 'like' }));
  expect(result.type).toBe('community/commentVote/rejected');
  expect(result.payload).toMatchObject({ code: 'voteCommentFailed', message: expect.stringContaining('vote store down') });
});
