// What the two review streams share: payload handling, the side a page is on, and analytics.
import type { AppDispatch, RootState } from '../../store/createAppStore';
import { chatSelectors } from '../../entities/chat';
import type { HistoryItem } from '../../entities/chat';
import { captureEvent } from '../search/analytics';
import { surveyChatActions } from './surveyChatSlice';

export const LIBRARY_TO_SURVEY_KEY = 'libraryToSurveyId';

export const isLibrarySurveyPath = (pathname = window.location.pathname) => pathname.includes('/app/library/survey');

/** One stream payload into the review state; `uuid` names the session of a replay's history list. */
export function handleSurveyPayload(dispatch: AppDispatch, payload: string, uuid?: string | null): void {
  if (!payload || payload.slice(0, 10) === '[PENDING]:' || payload.slice(0, 7) === '[DONE]:') return;
  try {
    const parsed = JSON.parse(payload) as { history?: unknown };
    if (parsed && Array.isArray(parsed.history)) {
      dispatch(
        surveyChatActions.addRestoreMessages({
          messages: parsed.history as HistoryItem[],
          ...(uuid !== undefined ? { uuid } : {}),
        }),
      );
    } else {
      dispatch(surveyChatActions.addMessage({ data: parsed as never }));
    }
  } catch (error) {
    console.error('Error handling SSE message:', error);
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

export function captureSurveyError(name: string, state: RootState): void {
  const failed = chatSelectors.errorMessage(state);
  if (Array.isArray(failed)) captureEvent(`${name}_error_msg`, { msg: failed });
}

export const isAbortFailure = (error: unknown) =>
  !!error && typeof error === 'object' && (error as Error).name === 'AbortError';
