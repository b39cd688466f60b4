// Loads the open search session's history into the search state when the "/app" frame mounts, when
// the current session changes, and when the user moves between a chat page and another page. It is
// the one place that starts that load: the session page only shows its state and offers Retry.
import { useEffect } from 'react';
import { useStore } from 'react-redux';
import { useLocation } from 'react-router-dom';

import { loadSearchHistory, selectHistoryLoad, selectPendingRuns, type PendingRuns, type WithChat, type WithPendingRuns } from '../../entities/chat';
import type { Failure } from '../../lib/failure';
import { sessionSelectors } from '../../entities/session';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { base62ToUuid, isUUID } from '../../utils/sessionId';
import { useEffectEvent } from '../../lib/useEffectEvent';

const ZERO_UUID = '00000000-0000-0000-0000-000000000000';

/** A session id in its UUID form (the store files loads under it), or null. */
function uuidOf(id: string | null | undefined): string | null {
  if (!id) return null;
  if (isUUID(id)) return id;
  try {
    return base62ToUuid(id);
  } catch {
    return null;
  }
}

/** The session id to load, or null when nothing is to be loaded (`pendingRuns`: the booked runs). */
export function historySessionToLoad(
  pathname: string,
  currentSessionId: string | null | undefined,
  pendingRuns: PendingRuns,
): string | null {
  if (!pathname.startsWith('/app/search')) return null;
  if (!currentSessionId || currentSessionId === ZERO_UUID) return null;
  const id = uuidOf(currentSessionId);
  if (!id) return null;
  // A pending stream resumes by itself.
  if (Object.prototype.hasOwnProperty.call(pendingRuns, id)) return null;
  return id;
}

export interface ChatHistoryState {
  /** The open session's history is asked for and not yet answered. */
  loading: boolean;
  /** Why the open session's history did not load, or null. */
  error: Failure | null;
}

/**
 * Starts the load whenever the open session or the chat-page flag changes, and answers where the
 * open session's load stands (the session page reads the same state from the store).
 */
export function useChatHistory(): ChatHistoryState {
  const dispatch = useAppDispatch();
  const store = useStore<WithPendingRuns>();
  const { pathname } = useLocation();
  const currentSessionId = useAppSelector(sessionSelectors.currentSessionId);
  const onChatPage = pathname.startsWith('/app/chat') || pathname.startsWith('/app/scholar-qa');

  // Asked when the open session or the chat-page flag changes; the path is read at that moment (it
  // matters only through that flag and the search-page test in historySessionToLoad).
  const sessionToLoad = useEffectEvent(() => historySessionToLoad(pathname, currentSessionId, selectPendingRuns(store.getState())));
  useEffect(() => {
    const id = sessionToLoad();
    if (id) void dispatch(loadSearchHistory(id));
  }, [currentSessionId, onChatPage, dispatch, sessionToLoad]);

  const load = useAppSelector((state: WithChat) => selectHistoryLoad(state, uuidOf(currentSessionId)));
  return { loading: load?.status === 'loading', error: load?.status === 'failed' ? load.error : null };
}

/**
 * The frame's part of the history: it starts the loads and shows nothing, so the load's start and
 * end render this empty component and not the whole frame.
 */
export function ChatHistoryLoader(): null {
  useChatHistory();
  return null;
}
