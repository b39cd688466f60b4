// The stop button: asks the service to end the current round's run.
import { httpClient } from '../../api/httpClient';
import { chatService } from '../../api/services';
import type { AppDispatch } from '../../store/hooks';
import { chatActions, chatSelectors, type ChatReads } from '../../entities/chat';

export function stopSearch(state: ChatReads): Promise<unknown> {
  const runId = chatSelectors.getRootNode(state)?.runId ?? '';
  return chatService.breakStream(runId);
}

/**
 * After a stop: the session's stream is closed here, whether or not the service answered the stop,
 * so the page never waits on a stream the user stopped. A round that has not finished by then is
 * marked as stopped by the user (not as a lost connection); what arrived stays.
 */
export function closeStoppedStream(dispatch: AppDispatch, sessionId: string | null | undefined, runId: string): void {
  if (!sessionId) return;
  httpClient.cancelRequestsByUuid(sessionId);
  dispatch(chatActions.settleRound({ sessionId, runId, interrupted: true, stopped: true }));
}
