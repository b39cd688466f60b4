// Stops the running answer of the current scholar session.
import { useCallback } from 'react';
import { useStore } from 'react-redux';

import { httpClient } from '../../../api/httpClient';
import { CHAT_STREAM_BREAK_MODEL } from '../../../api/services/sessions';
import type { RootState } from '../../../store/createAppStore';
import { useAppDispatch } from '../../../store/hooks';
import { scholarChatSelectors } from '../scholarChatSelectors';
import { scholarChatActions } from '../scholarChatSlice';

export function useChatBreak() {
  const dispatch = useAppDispatch();
  const store = useStore<RootState>();
  const breakChat = useCallback(async () => {
    const state = store.getState();
    const roundId = scholarChatSelectors.getCurrentRoundId(state);
    if (!roundId) return;
    try {
      await httpClient.request({ ...CHAT_STREAM_BREAK_MODEL, data: { chat_id: roundId } });
      dispatch(scholarChatActions.setCreatingSession(false));
      dispatch(scholarChatActions.break({ sessionId: scholarChatSelectors.getCurrentSessionId(state) }));
    } catch (error) {
      console.error('中断聊天失败:', error);
      throw error;
    }
  }, [dispatch, store]);
  return { breakChat };
}
