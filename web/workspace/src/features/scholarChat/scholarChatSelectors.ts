// What the scholar screens read from the slice. The round views are memoised per session and
// round, so a streamed piece rebuilds only the views of its own round.
import { createSelector } from '@reduxjs/toolkit';

import { firstMetaName, ScholarTaskName, type ScholarMessage } from './scholarMessages';
import type { RoundDoneEvent, WithScholarChat } from './scholarChatSlice';
import type { ScholarSession } from './scholarStorage';

const EMPTY_LIST: ScholarMessage[] = [];
const EMPTY_MAP: Record<string, never> = {};

const slice = (state: WithScholarChat) => state.scholarChat;

const currentRoundIdOf = (session: ScholarSession | undefined | null): string | null =>
  session?.currentRoundId ?? session?.roundOrder[session.roundOrder.length - 1] ?? null;

const getCurrentSession = (state: WithScholarChat): ScholarSession | null => {
  const id = state.scholarChat.currentSessionId;
  return id ? (state.scholarChat.scholarSessions[id] ?? null) : null;
};

const getRoundMessages = (state: WithScholarChat, sessionId: string | null | undefined, roundId: string | null | undefined) =>
  (sessionId && roundId ? state.scholarChat.scholarSessions[sessionId]?.rounds[roundId] : undefined) ?? null;

const getRoundDone = (
  state: WithScholarChat,
  sessionId: string | null | undefined,
  roundId: string | null | undefined,
): RoundDoneEvent | null => (sessionId && roundId ? state.scholarChat.roundDoneEvents[sessionId]?.[roundId] : undefined) ?? null;

export const scholarChatSelectors = {
  getCurrentSessionId: (state: WithScholarChat) => slice(state).currentSessionId,
  getCreatingSession: (state: WithScholarChat) => slice(state).creatingSession,
  isRoundInterrupted: (state: WithScholarChat, sessionId: string | null | undefined, roundId: string | null | undefined) =>
    !!(sessionId && roundId && slice(state).interruptedRounds?.[sessionId]?.[roundId]),
  getSessionTitleBySessionId: (state: WithScholarChat, sessionId: string | null | undefined) =>
    (sessionId ? slice(state).sessionTitles[sessionId] : undefined) ?? '',
  getRoundTitlesBySessionId: (state: WithScholarChat, sessionId: string | null | undefined): Record<string, string> =>
    (sessionId ? slice(state).roundTitles[sessionId] : undefined) ?? EMPTY_MAP,
  getCurrentSession,
  getSessionById: (state: WithScholarChat, sessionId: string | null | undefined) =>
    (sessionId ? slice(state).scholarSessions[sessionId] : undefined) ?? null,
  getCurrentRoundId: (state: WithScholarChat) => currentRoundIdOf(getCurrentSession(state)),
  getCurrentRoundIdBySessionId: (state: WithScholarChat, sessionId: string | null | undefined) =>
    currentRoundIdOf(sessionId ? slice(state).scholarSessions[sessionId] : null),
  getCurrentRoundMessages: (state: WithScholarChat) => {
    const session = getCurrentSession(state);
    const roundId = currentRoundIdOf(session);
    return (roundId ? session?.rounds[roundId] : undefined) ?? null;
  },
  getRoundMessagesBySessionIdAndRoundId: getRoundMessages,
  getAllRounds: (state: WithScholarChat) => getCurrentSession(state)?.rounds ?? EMPTY_MAP,
  getRoundDoneEventBySessionIdAndRoundId: getRoundDone,
};

export const STATUS_META_NAMES: ReadonlySet<string> = new Set([
  ScholarTaskName.SEARCH_START,
  ScholarTaskName.SEARCH_END,
  ScholarTaskName.READING_START,
  ScholarTaskName.READING_END,
]);

export const isStatusMessage = (message: ScholarMessage) => STATUS_META_NAMES.has(firstMetaName(message) ?? '');

/** The index of the last message whose first meta name is `name`, or -1. */
export function findLastIndexByMetaName(messages: readonly ScholarMessage[] | null | undefined, name: string): number {
  const list = messages ?? EMPTY_LIST;
  for (let i = list.length - 1; i >= 0; i -= 1) if (firstMetaName(list[i]) === name) return i;
  return -1;
}

interface RoundViews {
  messages: (state: WithScholarChat) => ScholarMessage[];
  statusMessages: (state: WithScholarChat) => ScholarMessage[];
  latest: (state: WithScholarChat) => ScholarMessage | null;
}

// The memoised views of the rounds in use; the least recently used go beyond this many, so a long
// day of questions does not keep every round's views alive.
export const ROUND_VIEW_CACHE_LIMIT = 64;
const roundViewCache = new Map<string, RoundViews>();

/** How many rounds have memoised views now (for tests). */
export const roundViewCacheSize = () => roundViewCache.size;

function roundViews(sessionId: string | null | undefined, roundId: string | null | undefined): RoundViews {
  const key = `${sessionId ?? ''}\u0000${roundId ?? ''}`;
  let views = roundViewCache.get(key);
  if (views) {
    // Most recently used last.
    roundViewCache.delete(key);
    roundViewCache.set(key, views);
  } else {
    const messages = (state: WithScholarChat) => getRoundMessages(state, sessionId, roundId) ?? EMPTY_LIST;
    views = {
      messages,
      statusMessages: createSelector([messages], (list) => list.filter(isStatusMessage)),
      latest: createSelector([messages], (list) => list[list.length - 1] ?? null),
    };
    roundViewCache.set(key, views);
    while (roundViewCache.size > ROUND_VIEW_CACHE_LIMIT) roundViewCache.delete(roundViewCache.keys().next().value as string);
  }
  return views;
}

const currentRoundKey = (state: WithScholarChat) => ({
  sessionId: state.scholarChat.currentSessionId,
  roundId: currentRoundIdOf(getCurrentSession(state)),
});

const sessionRoundKey = (state: WithScholarChat, sessionId: string | null | undefined) => ({
  sessionId,
  roundId: currentRoundIdOf(sessionId ? state.scholarChat.scholarSessions[sessionId] : null),
});

/** Round views by session and round, for the current round, and for a session's current round. */
export const scholarSelectors = {
  getRoundMessagesBySessionIdAndRoundId: (state: WithScholarChat, sessionId?: string | null, roundId?: string | null) =>
    roundViews(sessionId, roundId).messages(state),
  getRoundStatusMessagesBySessionIdAndRoundId: (state: WithScholarChat, sessionId?: string | null, roundId?: string | null) =>
    roundViews(sessionId, roundId).statusMessages(state),
  getLatestInRoundBySessionIdAndRoundId: (state: WithScholarChat, sessionId?: string | null, roundId?: string | null) =>
    roundViews(sessionId, roundId).latest(state),
  getRoundDoneEventBySessionIdAndRoundId: getRoundDone,
  getAllRounds: scholarChatSelectors.getAllRounds,

  getCurrentRoundMessages: (state: WithScholarChat) => {
    const { sessionId, roundId } = currentRoundKey(state);
    return roundViews(sessionId, roundId).messages(state);
  },
  getCurrentRoundStatusMessages: (state: WithScholarChat) => {
    const { sessionId, roundId } = currentRoundKey(state);
    return roundViews(sessionId, roundId).statusMessages(state);
  },
  getCurrentLatestInRound: (state: WithScholarChat) => {
    const { sessionId, roundId } = currentRoundKey(state);
    return roundViews(sessionId, roundId).latest(state);
  },
  getCurrentRoundMessagesBySessionId: (state: WithScholarChat, sessionId?: string | null) => {
    const key = sessionRoundKey(state, sessionId);
    return roundViews(key.sessionId, key.roundId).messages(state);
  },
  getCurrentRoundStatusMessagesBySessionId: (state: WithScholarChat, sessionId?: string | null) => {
    const key = sessionRoundKey(state, sessionId);
    return roundViews(key.sessionId, key.roundId).statusMessages(state);
  },
  getCurrentLatestInRoundBySessionId: (state: WithScholarChat, sessionId?: string | null) => {
    const key = sessionRoundKey(state, sessionId);
    return roundViews(key.sessionId, key.roundId).latest(state);
  },
};
