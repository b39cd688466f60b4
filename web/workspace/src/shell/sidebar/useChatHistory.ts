// Loads the open search session's history into the search state when the "/app" frame mounts, when
// the current session changes, and when the user moves between a chat page and another page. It is
// the one place that loads it: the session page itself does not.
import { useEffect } from 'react';
import { useStore } from 'react-redux';
import { useLocation } from 'react-router-dom';

import {
  chatActions,
  fetchChatHistory,
  type HistoryItem,
  processHistoryMessages,
  selectPendingRuns,
  type PendingRuns,
} from '../../entities/chat';
import { sessionSelectors } from '../../entities/session';
import type { RootState } from '../../store/createAppStore';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { base62ToUuid, isUUID } from '../../utils/sessionId';
import { useEffectEvent } from '../../lib/useEffectEvent';

const ZERO_UUID = '00000000-0000-0000-0000-000000000000';

/** The session id to load, or null when nothing is to be loaded (`pendingRuns`: the booked runs). */
export function historySessionToLoad(
  pathname: string,
  currentSessionId: string | null | undefined,
  pendingRuns: PendingRuns,
): string | null {
  if (!pathname.startsWith('/app/search')) return null;
  if (!currentSessionId || currentSessionId === ZERO_UUID) return null;
  let id = currentSessionId;
  if (!isUUID(id)) {
    try {
      id = base62ToUuid(id);
    } catch {
      return null;
    }
  }
  // A pending stream resumes by itself.
  if (Object.prototype.hasOwnProperty.call(pendingRuns, id)) return null;
  return id;
}

interface HistoryAnswer {
  messages?: unknown[];
  is_owner?: boolean;
  pagination?: unknown;
}

/**
 * The frame calls this for the load alone and shows nothing of it, so the hook keeps no loading or
 * failure state: neither the start nor the end of a load renders the frame again.
 */
export function useChatHistory(): void {
  const dispatch = useAppDispatch();
  const store = useStore<RootState>();
  const { pathname } = useLocation();
  const currentSessionId = useAppSelector(sessionSelectors.currentSessionId);
  const onChatPage = pathname.startsWith('/app/chat') || pathname.startsWith('/app/scholar-qa');

  // Asked when the open session or the chat-page flag changes; the path is read at that moment (it
  // matters only through that flag and the search-page test in historySessionToLoad).
  const sessionToLoad = useEffectEvent(() => historySessionToLoad(pathname, currentSessionId, selectPendingRuns(store.getState())));
  useEffect(() => {
    const id = sessionToLoad();
    if (!id) return;
    dispatch(fetchChatHistory({ session_id: id, page: 1, page_size: 1, isLibraryChat: false }))
      .unwrap()
      .then((answer) => {
        const history = answer as HistoryAnswer | null;
        if (!Array.isArray(history?.messages)) return;
        const messages = processHistoryMessages<HistoryItem>(history.messages);
        dispatch(chatActions.addSearchMetadata({ sessionId: id, is_owner: history.is_owner ?? false }));
        const total = messages.reduce((sum, group) => sum + group.length, 0);
        dispatch(
          chatActions.addHistoryMessages({
            messages,
            pagination: history.pagination ?? { page: 1, page_size: 20, total, total_pages: 1 },
            pendingRuns: selectPendingRuns(store.getState()),
          }),
        );
      })
      // A failed load leaves the search state as it was.
      .catch(() => undefined);
  }, [currentSessionId, onChatPage, dispatch, store, sessionToLoad]);
}
