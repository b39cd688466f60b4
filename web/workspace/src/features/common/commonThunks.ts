// Text moderation before a question is sent.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { commonService, type ModerationAnswer } from '../../api/services';
import { failureOf, type RejectFailure } from '../../lib/failure';

export const checkModerationText = createAsyncThunk<ModerationAnswer, { content: string }, RejectFailure>(
  'common/checkModerationText',
  async ({ content }, { rejectWithValue }) => {
    try {
      return await commonService.checkModerationText({ content });
    } catch (error) {
      return rejectWithValue(failureOf(error, 'moderationFailed'));
    }
  },
);

export const MODERATION_PIECE_LENGTH = 599;

/** The trimmed text in pieces of at most 599 characters (whole code points). */
export function splitForModeration(text: string): string[] {
  const chars = Array.from(text.trim());
  const pieces: string[] = [];
  for (let i = 0; i < chars.length; i += MODERATION_PIECE_LENGTH) {
    pieces.push(chars.slice(i, i + MODERATION_PIECE_LENGTH).join(''));
  }
  return pieces;
}

type ModerationDispatch = (action: ReturnType<typeof checkModerationText>) => { unwrap(): Promise<ModerationAnswer> };

/**
 * Whether the service refuses the text: every piece is checked at once, and one high-risk answer
 * refuses the whole text. A failed check counts as passed.
 */
export async function isTextRefusedByModeration(dispatch: ModerationDispatch, text: string): Promise<boolean> {
  const results = await Promise.allSettled(
    splitForModeration(text).map((content) => dispatch(checkModerationText({ content })).unwrap()),
  );
  return results.some((result) => result.status === 'fulfilled' && result.value?.Data?.RiskLevel === 'high');
}
