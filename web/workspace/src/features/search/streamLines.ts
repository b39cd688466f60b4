// What the search streams' lines do to the event tree. Shared by the streaming hooks and kept
// free of React so a recorded stream can be fed through it directly.
import type { ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import {
  chatActions,
  fetchChatHistory,
  type HistoryItem,
  processHistoryMessages,
} from '../../entities/chat';
import { safeJsonParse } from '../../utils/json';

export const PENDING_MARK = '[PENDING]:';
export const DONE_MARK = '[DONE]:';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type StoreDispatch = ThunkDispatch<any, unknown, UnknownAction>;

/**
 * Loads the newest page of a session's stored history into the tree (`pageSize` messages, one by
 * default). Answers whether the request succeeded (a malformed answer counts as success, with a
 * warning, as the service did answer).
 */
export async function reloadSessionHistory(dispatch: StoreDispatch, sessionUuid: string, pageSize = 1): Promise<boolean> {
  const result = await dispatch(fetchChatHistory({ session_id: sessionUuid, page: 1, page_size: pageSize }));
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
    dispatch(chatActions.addHistoryMessages({ messages, pagination }));
  } else {
    console.warn('Invalid chat history data received:', answer);
  }
  return true;
}

/** The run id of a "[PENDING]:" line, else null. */
export function pendingRunIdOf(line: string): string | null {
  if (typeof line !== 'string' || line.slice(0, 10) !== PENDING_MARK) return null;
  const notice = safeJsonParse<{ run_id?: unknown }>(line.slice(10).trim());
  return notice && notice.run_id !== undefined && notice.run_id !== null ? String(notice.run_id) : null;
}

/**
 * One stream line (the text after "data: "). A "[DONE]:" line reloads the session's history and
 * the returned promise settles when that is done; the reader does not wait for it.
 */
export function handleSearchLine(dispatch: StoreDispatch, line: unknown): Promise<void> | void {
  try {
    if (typeof line !== 'string' || line.trim() === '') return;
    if (line.slice(0, 10) === PENDING_MARK) {
      dispatch(chatActions.updatePendingMessage({ data: safeJsonParse(line.slice(10).trim()) }));
      return;
    }
    if (line.slice(0, 7) === DONE_MARK) {
      const done = safeJsonParse<{ uuid?: unknown }>(line.slice(7).trim());
      const uuid = done && done.uuid ? String(done.uuid) : '';
      return reloadSessionHistory(dispatch, uuid).then(
        () => undefined,
        (error) => console.error('Error handling SSE message:', error),
      );
    }
    const record = JSON.parse(line) as { history?: unknown };
    if (record && Array.isArray(record.history)) {
      dispatch(chatActions.addRestoreMessages({ messages: record.history as HistoryItem[] }));
    } else {
      dispatch(chatActions.addMessage({ data: record as never }));
    }
  } catch (error) {
    console.error('Error handling SSE message:', error);
  }
}
