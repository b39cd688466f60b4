// Loads a shared session's history into the chat slice under the route's uuid.
import { useEffect } from 'react';
import { useParams } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import {
  chatActions,
  fetchShareHistory,
  type HistoryItem,
  processHistoryMessages,
} from '../../../entities/chat';
import { sessionActions } from '../../../entities/session';

export function useShareHistory(): void {
  const { uuid } = useParams();
  const dispatch = useAppDispatch();
  useEffect(() => {
    if (!uuid) {
      console.log('No uuid available for fetching share history');
      return;
    }
    let live = true;
    dispatch(fetchShareHistory({ uu_id: uuid }))
      .unwrap()
      .then((answer) => {
        if (!live) return;
        const messages = processHistoryMessages<HistoryItem>(answer?.messages);
        const total = messages.reduce((sum, group) => sum + (Array.isArray(group) ? group.length : 0), 0);
        dispatch(sessionActions.setSharedSessionId(uuid));
        dispatch(
          chatActions.addSharedHistoryMessages({
            messages,
            uuid,
            pagination: { page: 1, page_size: 20, total, total_pages: 1 },
          } as never),
        );
      })
      .catch((error) => console.error('[useShareHistory] Error fetching share history:', error));
    return () => {
      live = false;
    };
  }, [dispatch, uuid]);
}
