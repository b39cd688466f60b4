// Paper comments for the reader's comment panel; the answers go straight to the caller.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { communityService } from '../../api/services';
import type { Rec } from '../../api/services/pathParam';

function communityThunk<Result, Arg>(name: string, fallback: string, run: (arg: Arg) => Promise<Result>) {
  return createAsyncThunk<Result, Arg, { rejectValue: string }>(`community/${name}`, async (arg, { rejectWithValue }) => {
    try {
      return await run(arg);
    } catch (error) {
      return rejectWithValue(error instanceof Error ? error.message : fallback);
    }
  });
}

export interface CommentsPage {
  current_user?: unknown;
  items?: unknown[];
  pagination?: unknown;
}

export const getComments = communityThunk(
  'getComments',
  '获取评论失败',
  (query: { paper_id: string; title?: string; page: number; page_size: number }) =>
    communityService.getComments(query) as Promise<CommentsPage>,
);

/** A reply carries `parent_id`; a new thread carries `title`. */
export const newComment = communityThunk(
  'newComment',
  '创建评论失败',
  ({ paper_id, parent_id, title, ...fields }: Rec & { paper_id: string; parent_id?: string; title?: string }) =>
    communityService.newComment(parent_id ? { ...fields, paper_id, parent_id } : { ...fields, paper_id, title }),
);

export const updateComment = communityThunk('updateComment', '更新评论失败', (record: { comment_id: string; content: string }) =>
  communityService.updateComment(record),
);

export const deleteComment = communityThunk('deleteComment', '删除评论失败', (record: { comment_id: string }) =>
  communityService.deleteComment(record),
);

export const commentVote = communityThunk('commentVote', '评论点赞失败', (record: { comment_id: string; op: string | number }) =>
  communityService.commentVote(record) as Promise<{ user_vote?: unknown }>,
);

export const communityThunks = { getComments, newComment, updateComment, deleteComment, commentVote };
