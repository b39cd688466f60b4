// Loads the shown scholar session's history once, unless the slice already holds its rounds, and
// tells the page where that load stands: a stored conversation that is still loading, or whose load
// failed, must not read as an empty one (nor take a question that would start a new session).
import { useEffect, useMemo, useRef } from 'react';
import { useStore } from 'react-redux';
import { useLocation, useParams } from 'react-router-dom';

import { chatService } from '../../../api/services';
import { useAppDispatch } from '../../../store/hooks';
import type { HistoryItem } from '../../../entities/chat';
import { sessionActions, toSessionUuid, type WithSession } from '../../../entities/session';
import { useSessionLoad, type LoadState } from '../../../entities/user';
import { scholarChatActions, type WithScholarChat } from '../scholarChatSlice';

interface HistoryAnswer {
  messages?: unknown;
  pagination?: unknown;
}

/** History lists may hold records or rounds of `events`; the slice takes a list of lists. */
export function normalizeHistoryMessages(messages: unknown): HistoryItem[][] | null {
  if (!Array.isArray(messages) || messages.length === 0) return null;
  const lists = messages.map((item) =>
    item && typeof item === 'object' && Array.isArray((item as { events?: unknown }).events)
      ? (item as { events: unknown[] }).events
      : item,
  );
  return (lists.every(Array.isArray) ? lists : [lists]) as HistoryItem[][];
}

export interface HistorySessionLoad {
  /** "loaded" also when nothing had to be read (the slice holds the session, or it is new here). */
  state: LoadState;
  retry: () => void;
}

/**
 * Whether the page has to read a session's stored history: not when the slice holds its rounds,
 * and not when a question was just sent into it from this page (its round has not begun yet, so the
 * session is the one the question made, with nothing stored).
 */
function historyNeeded(state: WithScholarChat, sessionId: string): boolean {
  const held = state.scholarChat.scholarSessions[sessionId];
  if (held && held.roundOrder.length > 0) return false;
  return (state.scholarChat.roundTitleStacks[sessionId]?.length ?? 0) === 0;
}

export function useHistorySession(): HistorySessionLoad {
  const dispatch = useAppDispatch();
  const store = useStore<WithSession & WithScholarChat>();
  const { pathname } = useLocation();
  const { uuid } = useParams();
  const onPage = pathname.includes('/app/scholar-qa');
  const sessionId = onPage ? toSessionUuid(uuid ?? store.getState().session.chat_session_id) : null;

  useEffect(() => {
    if (!sessionId) return;
    dispatch(sessionActions.setChatSessionId(sessionId));
    dispatch(scholarChatActions.setCurrentSessionId(sessionId));
  }, [dispatch, sessionId]);

  // Decided once for each session the page opens: rounds that arrive later (the history itself, a
  // live answer) do not start or stop a load.
  const needed = useMemo(() => !!sessionId && historyNeeded(store.getState(), sessionId), [sessionId, store]);
  const shown = useRef(sessionId);
  shown.current = sessionId;

  const load = useSessionLoad(
    async () => {
      if (!sessionId) return;
      const answer = (await chatService.getChatHistory({ session_id: sessionId, page: 1, page_size: 10000 }, true)) as HistoryAnswer | null;
      // The answer of a session the page has left is not this page's.
      if (shown.current !== sessionId) return;
      const lists = normalizeHistoryMessages(answer?.messages);
      if (lists) dispatch(scholarChatActions.addHistoryMessages({ messages: lists, uuid: uuid ?? sessionId, pagination: answer?.pagination }));
    },
    [dispatch, sessionId, uuid],
    needed,
  );
  return { state: load.state, retry: load.retry };
}
