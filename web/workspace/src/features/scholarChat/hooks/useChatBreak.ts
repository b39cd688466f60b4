// Stops the running answer of the current scholar session.
import { useCallback } from 'react';
import { useStore } from 'react-redux';

import { httpClient } from '../../../api/httpClient';
import { CHAT_STREAM_BREAK_MODEL } from '../../../api/services/sessions';
import { useAppDispatch } from '../../../store/hooks';
import { scholarChatSelectors } from '../scholarChatSelectors';
import { scholarChatActions, type WithScholarChat } from '../scholarChatSlice';

export function useChatBreak() {
  const dispatch = useAppDispatch();
  const store = useStore<WithScholarChat>();
  const breakChat = useCallback(async () => {
    const state = store.getState();
    const roundId = scholarChatSelectors.getCurrentRoundId(state);
    if (!roundId) return;
    const sessionId = scholarChatSelectors.getCurrentSessionId(state);
    // Whatever the service answers, the page stops reading the answer: the stream is closed and
    // the round shows as stopped with what arrived.
    const closeStream = () => {
      if (sessionId) httpClient.cancelRequestsByUuid(sessionId);
      dispatch(scholarChatActions.interruptRound({ sessionId }));
      dispatch(scholarChatActions.setCreatingSession(false));
    };
    try {
      await httpClient.request({ ...CHAT_STREAM_BREAK_MODEL, data: { chat_id: roundId } });
      closeStream();
      dispatch(scholarChatActions.break({ sessionId }));
    } catch (error) {
      closeStream();
      console.error('stopping the chat failed:', error);
      throw error;
    }
  }, [dispatch, store]);
  return { breakChat };
}
