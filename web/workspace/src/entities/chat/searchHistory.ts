// The stored history of an open search session, loaded into its rounds. The load's state is kept
// per session, so the session page can tell a session still loading, or one whose load failed,
// from a session with nothing in it. The frame starts the load when a session is opened and the
// page's Retry runs the same load again.
import type { ThunkAction, UnknownAction } from '@reduxjs/toolkit';

import { failure, isFailure } from '../../lib/failure';
import { withSessionRefresh } from '../user';
import { chatActions, fetchChatHistory, type HistoryAnswer, type HistoryLoad, type WithChat } from './chatSlice';
import { processHistoryMessages } from './events';
import { selectPendingRuns, type WithPendingRuns } from './pendingRuns';
import type { HistoryItem } from './roundsSlice';

/** The history load of a session (by UUID), or null when none was started in this page. */
export const selectHistoryLoad = (state: WithChat, sessionId: string | null | undefined): HistoryLoad | null =>
  (sessionId && state.chat.historyLoads[sessionId]) || null;

/**
 * Loads the newest page of a search session's history (`pageSize` messages; one message group, as
 * the service keeps it, by default) into its rounds. A load already waiting for its answer is not
 * asked again. A 401 goes through one refresh of the sign-in first: a new token loads once more, a
 * refused or unanswered refresh leaves the load failed. Answers whether the history was loaded.
 */
export const loadSearchHistory =
  (sessionId: string, pageSize = 1): ThunkAction<Promise<boolean>, unknown, unknown, UnknownAction> =>
  async (dispatch, getState) => {
    const state = () => getState() as WithChat & WithPendingRuns;
    if (!sessionId || selectHistoryLoad(state(), sessionId)?.status === 'loading') return false;
    const settle = (load: HistoryLoad) => dispatch(chatActions.setHistoryLoad({ sessionId, load }));
    settle({ status: 'loading' });
    let answer: HistoryAnswer;
    try {
      answer = await withSessionRefresh(dispatch, () =>
        dispatch(fetchChatHistory({ session_id: sessionId, page: 1, page_size: pageSize, isLibraryChat: false })).unwrap(),
      );
    } catch (error) {
      settle({ status: 'failed', error: isFailure(error) ? error : failure('chatHistoryFailed') });
      return false;
    }
    // The service answered: what it keeps is the session's history, also when that is nothing.
    if (answer && Array.isArray(answer.messages)) {
      const messages = processHistoryMessages<HistoryItem>(answer.messages);
      dispatch(chatActions.addSearchMetadata({ sessionId, is_owner: answer.is_owner ?? false }));
      const total = messages.reduce((sum, group) => sum + group.length, 0);
      dispatch(
        chatActions.addHistoryMessages({
          messages,
          pagination: answer.pagination ?? { page: 1, page_size: 20, total, total_pages: 1 },
          pendingRuns: selectPendingRuns(state()),
        }),
      );
    }
    settle({ status: 'loaded' });
    return true;
  };
