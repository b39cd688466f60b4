// Questions answered from the user's library, as the library chat and the scholar pages send them:
// the chat session a first question opens, and the request fields every question carries.
import type { ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import { createChat, type SessionRecord } from '../session/sessionSlice';

/** The request fields sent with every library question besides the text and the session. */
export const libraryQuestionMetadata = (teamId: string) => ({
  deep_search: false,
  intent: 'knowledge_qa',
  stream: true,
  search_scholar: false,
  slow_search: false,
  search_kb: true,
  search_web: false,
  team_id: teamId,
});

/** Opens the chat session of a first question: its record, or null when the service refused it. */
export async function openQuestionSession(
  dispatch: ThunkDispatch<unknown, unknown, UnknownAction>,
  teamId: string,
): Promise<(SessionRecord & { uuid: string }) | null> {
  const created = await dispatch(createChat({ team_id: teamId, category: 'chat', isLibraryChat: true }));
  if (!createChat.fulfilled.match(created) || !created.payload?.uuid) return null;
  return { ...created.payload, uuid: String(created.payload.uuid) };
}
