// Paper comments for the reader's comment panel; the answers go straight to the caller.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { communityService } from '../../api/services';
import type { Rec } from '../../api/services/pathParam';
import { failureOf, type FailureCode, type RejectFailure } from '../../lib/failure';

function communityThunk<Result, Arg>(name: string, fallback: FailureCode, run: (arg: Arg) => Promise<Result>) {
  return createAsyncThunk<Result, Arg, RejectFailure>(`community/${name}`, async (arg, { rejectWithValue }) => {
    try {
      return await run(arg);
    } catch (error) {
      return rejectWithValue(failureOf(error, fallback));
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
  'loadCommentsFailed',
  (query: { paper_id: string; title?: string; page: number; page_size: number }) =>
    communityService.getComments(query) as Promise<CommentsPage>,
);

/** A reply carries `parent_id`; a new thread carries `title`. */
export const newComment = communityThunk(
  'newComment',
  'createCommentFailed',
  ({ paper_id, parent_id, title, ...fields }: Rec & { paper_id: string; parent_id?: string; title?: string }) =>
    communityService.newComment(parent_id ? { ...fields, paper_id, parent_id } : { ...fields, paper_id, title }),
);

export const updateComment = communityThunk('updateComment', 'updateCommentFailed', (record: { comment_id: string; content: string }) =>
  communityService.updateComment(record),
);

export const deleteComment = communityThunk('deleteComment', 'deleteCommentFailed', (record: { comment_id: string }) =>
  communityService.deleteComment(record),
);

export const commentVote = communityThunk('commentVote', 'voteCommentFailed', (record: { comment_id: string; op: string | number }) =>
  communityService.commentVote(record) as Promise<{ user_vote?: unknown }>,
);
