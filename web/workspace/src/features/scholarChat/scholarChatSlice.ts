// Scholar question answering: the sessions and their rounds as the answer stream and the history
// fill them and the question of each round. The copy kept in browser storage seeds the sessions;
// app/store/persistence.ts keeps it up to date.
import { type PayloadAction } from '@reduxjs/toolkit';

import { createRoundsSlice, emptyTaskSession, taskTree, type HistoryItem } from '../../entities/chat';
import { SCHOLAR_TASKS, type ScholarMessage } from './scholarMessages';
import { loadScholarSessionsFromStorage, trimSessionForStorage, type ScholarSession } from './scholarStorage';

export interface RoundDoneEvent {
  raw: string;
  payload: unknown;
  ts: number;
}

export interface ScholarChatState {
  currentSessionId: string | null;
  creatingSession: boolean;
  sessionTitles: Record<string, string>;
  roundTitleStacks: Record<string, string[]>;
  roundTitles: Record<string, Record<string, string>>;
  scholarSessions: Record<string, ScholarSession>;
  roundDoneEvents: Record<string, Record<string, RoundDoneEvent>>;
  /** Rounds whose stream failed or ended without its done record (or was stopped): session id -> round id. */
  interruptedRounds: Record<string, Record<string, true>>;
  latestMessage: ScholarMessage | null;
  latestMessageTs: number;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithScholarChat {
  scholarChat: ScholarChatState;
}

export const initialScholarChatState = (): ScholarChatState => ({
  currentSessionId: null,
  creatingSession: false,
  sessionTitles: {},
  roundTitleStacks: {},
  roundTitles: {},
  scholarSessions: loadScholarSessionsFromStorage(),
  roundDoneEvents: {},
  interruptedRounds: {},
  latestMessage: null,
  latestMessageTs: 0,
});

/** An end record of the answer stream: the line's text and the JSON text after its mark. */
export interface RoundDonePayload {
  raw: string;
  text: string;
}

/** What a history load gives: lists of records, and the session they belong to when known. */
export interface HistoryMessagesPayload {
  messages: unknown;
  uuid?: string | null;
}

const parseJson = (text: string): unknown => {
  if (!text) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
};

const isObject = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === 'object' && !Array.isArray(value);

function recordDone(state: ScholarChatState, raw: string, rest: string): void {
  const payload = parseJson(rest);
  const record = isObject(payload) ? payload : {};
  const sessionId = record.uuid ? String(record.uuid) : state.currentSessionId;
  if (!sessionId) return;
  const session = state.scholarSessions[sessionId];
  const roundId = record.run_id
    ? String(record.run_id)
    : (session?.currentRoundId ?? session?.roundOrder[session.roundOrder.length - 1] ?? 'default');
  state.roundDoneEvents[sessionId] ??= {};
  state.roundDoneEvents[sessionId][roundId] = { raw, payload, ts: Date.now() };
}

const asText = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/**
 * The session a history load fills: the one it names, else the one its first record names, else
 * the current one; null when there is none or nothing to load.
 */
export function historySessionId({ messages, uuid }: HistoryMessagesPayload, currentSessionId: string | null): string | null {
  if (!Array.isArray(messages) || messages.length === 0) return null;
  const firstList = messages[0];
  const first = (Array.isArray(firstList) ? firstList[0] : firstList) as HistoryItem | undefined;
  return uuid || asText((first?.metadata as Record<string, unknown> | undefined)?.session_uuid) || currentSessionId || null;
}

export const scholarChatSlice = createRoundsSlice('scholarChat', {
  initialState: initialScholarChatState,
  sessions: (state: ScholarChatState) => state.scholarSessions,
  tree: taskTree<ScholarChatState>({
    ...SCHOLAR_TASKS,
    historySession: (payload, state) => historySessionId(payload, state.currentSessionId),
    onLive(state, { key, message, roundId, opened, at }) {
      if (state.interruptedRounds[key]) delete state.interruptedRounds[key][roundId];
      // The title put aside for a question names the round its first message opens.
      const stack = state.roundTitleStacks[key];
      if (opened && stack && stack.length > 0) {
        const title = stack.pop() as string;
        (state.roundTitles[key] ??= {})[roundId] = title;
      }
      state.latestMessage = message;
      state.latestMessageTs = at;
    },
    onHistory(state, session, key) {
      if (state.currentSessionId === key && session.latestMessage) {
        state.latestMessage = session.latestMessage;
        state.latestMessageTs = session.latestMessageTs || Date.now();
      }
      trimSessionForStorage(session);
    },
  }),
  rounds: ['addMessage', 'addHistoryMessages'],
  reducers: {
    setCurrentSessionId(state, action: PayloadAction<string | null>) {
      state.currentSessionId = action.payload;
    },
    setCreatingSession(state, action: PayloadAction<boolean>) {
      state.creatingSession = action.payload;
    },
    setSessionTitle(state, action: PayloadAction<{ sessionId?: string | null; title: string }>) {
      const { sessionId, title } = action.payload;
      if (!sessionId) return;
      state.sessionTitles[sessionId] = title;
    },
    pushRoundTitle(state, action: PayloadAction<{ sessionId: string; title: string }>) {
      const { sessionId, title } = action.payload;
      (state.roundTitleStacks[sessionId] ??= []).push(title);
    },
    /** The end record of a run: its round counts as finished. */
    roundDone(state, action: PayloadAction<RoundDonePayload>) {
      recordDone(state, action.payload.raw, action.payload.text.trim());
    },
    /**
     * The session's current round stopped before its done record: its stream failed, ended early
     * or was stopped. A round that has its done record stays finished.
     */
    interruptRound(state, action: PayloadAction<{ sessionId?: string | null }>) {
      const id = action.payload.sessionId;
      const session = id ? state.scholarSessions[id] : undefined;
      if (!id || !session) return;
      const roundId = session.currentRoundId ?? session.roundOrder[session.roundOrder.length - 1];
      if (!roundId || state.roundDoneEvents[id]?.[roundId]) return;
      (state.interruptedRounds[id] ??= {})[roundId] = true;
    },
    /**
     * A question whose answer stream failed before anything of it arrived: it gets a round of its
     * own holding the question, marked as stopped, so the page shows what was asked.
     */
    failQuestion(state, action: PayloadAction<{ sessionId: string; question: string }>) {
      const { sessionId, question } = action.payload;
      if (!sessionId || !question.trim()) return;
      const session = (state.scholarSessions[sessionId] ??= emptyTaskSession(sessionId));
      // The title put aside for the question's first message is this round's.
      const stack = state.roundTitleStacks[sessionId];
      const title = stack && stack.length > 0 ? (stack.pop() as string) : question.trim();
      let n = session.roundOrder.length;
      while (session.rounds[`failed-${n}`]) n += 1;
      const roundId = `failed-${n}`;
      session.rounds[roundId] = [];
      session.roundOrder.push(roundId);
      session.currentRoundId = roundId;
      (state.roundTitles[sessionId] ??= {})[roundId] = title;
      (state.interruptedRounds[sessionId] ??= {})[roundId] = true;
    },
    break(state, action: PayloadAction<{ sessionId?: string | null }>) {
      const id = action.payload.sessionId;
      const session = id ? state.scholarSessions[id] : undefined;
      if (!session) return;
      session.currentRoundId = null;
    },
  },
});

export const scholarChatActions = scholarChatSlice.actions;
export const scholarChatReducer = scholarChatSlice.reducer;
