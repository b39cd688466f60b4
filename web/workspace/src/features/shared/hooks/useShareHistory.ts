// Loads a shared session's history into the chat slice under the route's uuid, and tells the page
// where that load stands: a shared search still loading, or whose load failed, must not read as an
// empty run.
import { useRef } from 'react';
import { useParams } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import {
  chatActions,
  fetchShareHistory,
  type HistoryItem,
  processHistoryMessages,
} from '../../../entities/chat';
import { sessionActions } from '../../../entities/session';
import { useSessionLoad, type LoadState } from '../../../entities/user';

export interface ShareHistoryLoad {
  state: LoadState;
  retry: () => void;
}

export function useShareHistory(): ShareHistoryLoad {
  const { uuid } = useParams();
  const dispatch = useAppDispatch();
  const shown = useRef(uuid);
  shown.current = uuid;
  const load = useSessionLoad(
    async () => {
      if (!uuid) {
        console.log('No uuid available for fetching share history');
        return;
      }
      const answer = await dispatch(fetchShareHistory({ uu_id: uuid }))
        .unwrap()
        .catch((error: unknown) => {
          console.error('[useShareHistory] Error fetching share history:', error);
          throw error;
        });
      // The answer for a share the page has left is not this page's.
      if (shown.current !== uuid) return;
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
    },
    [dispatch, uuid],
  );
  return { state: load.state, retry: load.retry };
}
