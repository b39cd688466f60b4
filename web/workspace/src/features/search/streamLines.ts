// What the search streams' events do to the event tree. Shared by the streaming hooks and kept
// free of React so a recorded stream can be fed through it directly.
import type { ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import type { StreamEvent } from '../../api/streamEvents';
import {
  chatActions,
  fetchChatHistory,
  pendingRunsNow,
  processHistoryMessages,
  type HistoryItem,
} from '../../entities/chat';

export type StoreDispatch = ThunkDispatch<any, unknown, UnknownAction>;

/**
 * Loads the newest page of a session's stored history (one message) into the tree. Answers whether
 * the request succeeded (a malformed answer counts as success, with a warning, as the service did
 * answer).
 */
export async function reloadSessionHistory(dispatch: StoreDispatch, sessionUuid: string): Promise<boolean> {
  const result = await dispatch(fetchChatHistory({ session_id: sessionUuid, page: 1, page_size: 1 }));
  if (!fetchChatHistory.fulfilled.match(result)) return false;
  const answer = result.payload;
  if (answer && Array.isArray(answer.messages)) {
    const messages = processHistoryMessages<HistoryItem>(answer.messages);
    const pagination = answer.pagination ?? {
      page: 1,
      page_size: 20,
      total: messages.reduce((sum, group) => sum + (Array.isArray(group) ? group.length : 0), 0),
      total_pages: 1,
    };
    dispatch(chatActions.addHistoryMessages({ messages, pagination, pendingRuns: dispatch(pendingRunsNow()) }));
  } else {
    console.warn('Invalid chat history data received:', answer);
  }
  // The session's history is in now: a failure of an earlier load of it no longer stands.
  if (sessionUuid) dispatch(chatActions.setHistoryLoad({ sessionId: sessionUuid, load: { status: 'loaded' } }));
  return true;
}

/**
 * Whether an event is a record the event tree can take: a run or end record with its JSON object,
 * a replay, or a JSON object. A line of text, or a run record whose JSON is broken, is not.
 */
export function isReadableSearchEvent(event: StreamEvent): boolean {
  switch (event.kind) {
    case 'pending':
      return event.run !== null;
    case 'done':
      return event.done !== null;
    case 'history':
      return true;
    case 'record':
      return !!event.record && typeof event.record === 'object';
    default:
      return false;
  }
}

/**
 * One stream event. An end record reloads the session's history and the returned promise settles
 * when that is done; the reader does not wait for it.
 */
export function handleSearchEvent(dispatch: StoreDispatch, event: StreamEvent): Promise<void> | void {
  try {
    switch (event.kind) {
      case 'pending':
        // A run record whose JSON is broken names no session: there is no round to open.
        if (event.run) dispatch(chatActions.updatePendingMessage({ data: event.run }));
        return;
      case 'done': {
        const uuid = event.done && event.done.uuid ? String(event.done.uuid) : '';
        return reloadSessionHistory(dispatch, uuid).then(
          () => undefined,
          (error) => console.error('Error handling SSE message:', error),
        );
      }
      case 'history':
        dispatch(chatActions.addRestoreMessages({ messages: event.record.history as HistoryItem[] }));
        return;
      case 'record':
        dispatch(chatActions.addMessage({ data: event.record as never }));
        return;
      case 'text':
        console.error('Error handling SSE message:', new SyntaxError(`not a stream record: ${event.payload}`));
    }
  } catch (error) {
    console.error('Error handling SSE message:', error);
  }
}
