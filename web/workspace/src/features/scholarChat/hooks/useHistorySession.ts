// Loads the shown scholar session's history once, unless the slice already holds its rounds.
import { useEffect, useRef } from 'react';
import { useStore } from 'react-redux';
import { useLocation, useParams } from 'react-router-dom';

import { chatService } from '../../../api/services';
import { useAppDispatch } from '../../../store/hooks';
import type { HistoryItem } from '../../../entities/chat';
import { sessionActions, toSessionUuid, type WithSession } from '../../../entities/session';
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

export function useHistorySession() {
  const dispatch = useAppDispatch();
  const store = useStore<WithSession & WithScholarChat>();
  const { pathname } = useLocation();
  const { uuid } = useParams();
  const fetched = useRef(new Set<string>());

  useEffect(() => {
    if (!pathname.includes('/app/scholar-qa')) return;
    const state = store.getState();
    const sessionId = toSessionUuid(uuid ?? state.session.chat_session_id);
    if (!sessionId) return;
    dispatch(sessionActions.setChatSessionId(sessionId));
    dispatch(scholarChatActions.setCurrentSessionId(sessionId));
    const held = store.getState().scholarChat.scholarSessions[sessionId];
    if ((held && held.roundOrder.length > 0) || fetched.current.has(sessionId)) return;
    fetched.current.add(sessionId);
    chatService
      .getChatHistory({ session_id: sessionId, page: 1, page_size: 10000 }, true)
      .then((answer) => {
        const { messages, pagination } = (answer ?? {}) as HistoryAnswer;
        const lists = normalizeHistoryMessages(messages);
        if (lists) dispatch(scholarChatActions.addHistoryMessages({ messages: lists, uuid: uuid ?? sessionId, pagination }));
      })
      .catch(() => {
        // the page shows what the slice holds
      });
  }, [dispatch, pathname, store, uuid]);
}
