// Library chat rounds: questions answered from the user's own library, streamed as agent events
// into a tree per round. Unlike the search tree, every root start opens a new round and every
// streamed piece of a run is appended to its slot.
import { type PayloadAction } from '@reduxjs/toolkit';

import {
  appendingTree,
  createRoundsSlice,
  currentAppendingRound,
  type AppendingNode,
  type AppendingRound,
  type AppendingSession,
} from '../../entities/chat';
import { resolveSessionId } from '../../entities/session';
import type { SessionState } from '../../entities/session';

export type { HistoryItem } from '../../entities/chat';

export interface LibraryChatState {
  chatSessions: Record<string, AppendingSession>;
  modesX: { normal: Record<string, string>; noSession: Record<string, string> };
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithLibraryChat {
  libraryChat: LibraryChatState;
}

const initialState: LibraryChatState = { chatSessions: {}, modesX: { normal: {}, noSession: {} } };

export const libraryChatSlice = createRoundsSlice('libraryChat', {
  initialState,
  sessions: (state: LibraryChatState) => state.chatSessions,
  tree: appendingTree,
  rounds: ['addMessage', 'addHistoryMessages', 'sendMessage'],
  reducers: {
    setNormalMode(state, action: PayloadAction<Record<string, string>>) {
      Object.assign(state.modesX.normal, action.payload);
    },
    setNoSessionMode(state, action: PayloadAction<Record<string, string>>) {
      Object.assign(state.modesX.noSession, action.payload);
    },
    break(state, action: PayloadAction<{ sessionId: string }>) {
      const session = state.chatSessions[action.payload.sessionId];
      if (!session) return;
      for (const round of session.rounds) {
        const root = round.rootNode;
        if (root.end) continue;
        const start = root.start ?? {};
        root.end = {
          data: { action: '', content: '', metadata: {}, error: null },
          session_id: action.payload.sessionId,
          session_uuid: session.sessionId,
          run_id: root.runId,
          parent_id: root.runId,
          is_answer: true,
          created_at: Date.now(),
          metadata: {},
          ...start,
          name: 'mx_agent',
          event: 'onAgentEnd',
        };
      }
    },
  },
});

/** What the selectors read: the slice, the session and the current address. */
export type LibraryChatReads = WithLibraryChat & { session: SessionState; route: { location: { pathname?: string } } };

const currentSession = (state: LibraryChatReads): AppendingSession | null => {
  const id = resolveSessionId(state.route.location?.pathname, state.session);
  return (id && state.libraryChat.chatSessions[id]) || null;
};

const currentRoundOf = (state: LibraryChatReads): AppendingRound | null => {
  const session = currentSession(state);
  return (session && currentAppendingRound(session)) || null;
};

function countNodes(node: AppendingNode, counts: { total: number; completed: number }) {
  if (node.start) counts.total += 1;
  if (node.end || node.error) counts.completed += 1;
  for (const child of node.children) countNodes(child, counts);
}

export const libraryChatSelectors = {
  getNormalMode: (state: LibraryChatReads) => {
    const id = resolveSessionId(state.route.location?.pathname, state.session);
    return id ? (state.libraryChat.modesX.normal[id] ?? '') : '';
  },
  getNoSessionMode: (state: LibraryChatReads) => state.libraryChat.modesX.noSession['/app/chat'],
  getCurrentSession: currentSession,
  getCurrentRound: currentRoundOf,
  getCurrentRoundChildren: (state: LibraryChatReads) => currentRoundOf(state)?.rootNode.children ?? [],
  getRootNode: (state: LibraryChatReads) => currentRoundOf(state)?.rootNode ?? null,
  getAllRounds: (prefix: string) => (state: LibraryChatReads) =>
    (state.route.location.pathname ?? '').startsWith(prefix) ? (currentSession(state)?.rounds ?? []) : [],
  getJobCounts: (state: LibraryChatReads) => {
    const round = currentRoundOf(state);
    const counts = { total: 0, completed: 0 };
    if (round) countNodes(round.rootNode, counts);
    return { ...counts, current: counts.completed };
  },
  getTaskStart: (state: LibraryChatReads) => {
    const root = currentRoundOf(state)?.rootNode;
    if (!root) return false;
    if (root.start && root.end) return false;
    return !root.end && !root.cancel && !root.error;
  },
};

export const libraryChatActions = libraryChatSlice.actions;
export const libraryChatReducer = libraryChatSlice.reducer;
