// What the two review streams share: payload handling, the side a page is on, and analytics.
import type { StreamEvent } from '../../api/streamEvents';
import type { AppDispatch } from '../../store/hooks';
import { chatSelectors } from '../../entities/chat';
import { LIBRARY_TO_SURVEY_KEY } from '../../entities/session';
import type { ChatReads, HistoryItem } from '../../entities/chat';
import { captureEvent } from '../search';
import { surveyChatActions } from './surveyChatSlice';

export { LIBRARY_TO_SURVEY_KEY };

export const isLibrarySurveyPath = (pathname = window.location.pathname) => pathname.includes('/app/library/survey');

/** One stream event into the review state; `uuid` names the session of a replay's history list. */
export function handleSurveyEvent(dispatch: AppDispatch, event: StreamEvent, uuid?: string | null): void {
  switch (event.kind) {
    case 'history':
      dispatch(
        surveyChatActions.addRestoreMessages({
          messages: event.record.history as HistoryItem[],
          ...(uuid !== undefined ? { uuid } : {}),
        }),
      );
      return;
    case 'record':
      dispatch(surveyChatActions.addMessage({ data: event.record as never }));
      return;
    case 'text':
      console.error('Error handling SSE message:', new SyntaxError(`not a stream record: ${event.payload}`));
      return;
    default:
    // Run and end records only mark the run.
  }
}

/** The item ids the library stored for the review of chosen items, or null. */
export function storedLibraryItemIds(): unknown[] | null {
  try {
    const text = localStorage.getItem(LIBRARY_TO_SURVEY_KEY);
    if (!text) return null;
    const parsed = JSON.parse(text);
    return Array.isArray(parsed) ? parsed : null;
  } catch {
    return null;
  }
}

export function captureSurveyError(name: string, state: ChatReads): void {
  const failed = chatSelectors.errorMessage(state);
  if (Array.isArray(failed)) captureEvent(`${name}_error_msg`, { msg: failed });
}

export const isAbortFailure = (error: unknown) =>
  !!error && typeof error === 'object' && (error as Error).name === 'AbortError';
