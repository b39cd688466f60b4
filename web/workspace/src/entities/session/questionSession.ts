// The chat session a first question answered from the user's library opens (the library chat and
// the scholar pages).
import type { ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import { failure } from '../../lib/failure';
import { createChat, type SessionRecord } from './sessionSlice';

/**
 * Opens the chat session of a first question: its record, or null when the service answered none.
 * A create the service refused throws its `Failure`, for the caller to tell.
 */
export async function openQuestionSession(
  dispatch: ThunkDispatch<unknown, unknown, UnknownAction>,
  teamId: string,
): Promise<(SessionRecord & { uuid: string }) | null> {
  const created = await dispatch(createChat({ team_id: teamId, category: 'chat', isLibraryChat: true }));
  if (createChat.rejected.match(created)) throw created.payload ?? failure('createChatFailed');
  if (!created.payload?.uuid) return null;
  return { ...created.payload, uuid: String(created.payload.uuid) };
}
