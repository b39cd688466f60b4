// Reading the event tree of the open search session.
import { createSelector } from '@reduxjs/toolkit';

import { base62ToUuid, isUUID } from '../../utils/sessionId';
import { sessionSelectors, type SessionReads } from '../session';
import type { WithChat } from './chatSlice';
import {
  getFlatErrorAndVerification,
  getFlatOnlyVerification,
  taskStatusOf,
  walkPreOrder,
  type ChatSessionState,
  type EventNode,
  type SearchRound,
  type TaskStatusValue,
} from './eventTree';

/** What the selectors read: the search sessions and which of them is open. */
export type ChatReads = WithChat & SessionReads;

const EMPTY_ROUNDS: SearchRound[] = [];

function getCurrentSession(state: ChatReads): ChatSessionState | null {
  try {
    const id = sessionSelectors.currentSessionId(state);
    if (id === null) return null;
    const sessions = state.chat.chatSessions;
    if (sessions[id]) return sessions[id];
    if (!isUUID(id)) return sessions[base62ToUuid(id)] ?? null;
    return null;
  } catch {
    return null;
  }
}

function getCurrentRound(state: ChatReads): SearchRound | null {
  const session = getCurrentSession(state);
  return session?.rounds.find((round) => round.id === session.currentRoundId) ?? null;
}

const EMPTY_NODES: EventNode[] = [];

const getCurrentRoundChildren = (state: ChatReads): EventNode[] =>
  getCurrentRound(state)?.rootNode.children ?? EMPTY_NODES;

const getRootNode = (state: ChatReads): EventNode | null => getCurrentRound(state)?.rootNode ?? null;

/** The current session's rounds on exactly `path`, else one shared empty list. */
const getAllRounds =
  (path: string) =>
  (state: ChatReads): SearchRound[] =>
    state.route.location?.pathname === path ? (getCurrentSession(state)?.rounds ?? EMPTY_ROUNDS) : EMPTY_ROUNDS;

function getCurrentMxAgentStart(state: ChatReads) {
  const rounds = getCurrentSession(state)?.rounds ?? [];
  return rounds.length > 0 ? (rounds[rounds.length - 1].rootNode.start ?? null) : null;
}

const getTaskStatus = (state: ChatReads): TaskStatusValue => taskStatusOf(getCurrentRound(state));

/** A root start without a root end (a settled stream counts as ended). */
function getTaskStart(state: ChatReads): boolean {
  const round = getCurrentRound(state);
  return !!round && !!round.rootNode.start && !round.rootNode.end && !round.settled;
}

/** The steps a round has started (root included) and those that finished (end, error or cancel). */
export function jobCountsOf(round: SearchRound | null | undefined): { total: number; completed: number } {
  const counts = { total: 0, completed: 0 };
  walkPreOrder(round?.rootNode, (node) => {
    if (node.start) counts.total += 1;
    if (node.end || node.error || node.cancel) counts.completed += 1;
  });
  return counts;
}

const getJobCounts = (state: ChatReads): { total: number; completed: number } => jobCountsOf(getCurrentRound(state));

const getNewSessionLoading = (id?: string) => (state: ChatReads) =>
  id ? !!state.chat.newSessionLoading[id] : Object.keys(state.chat.newSessionLoading).length > 0;

function findNodeHasEndByRunId(state: ChatReads, runId: string): EventNode | null {
  let found: EventNode | null = null;
  walkPreOrder(getCurrentRound(state)?.rootNode, (node) => {
    if (node.start?.run_id === runId && node.end) {
      found = node;
      return true;
    }
    return false;
  });
  return found;
}

function errorMessage(state: ChatReads): EventNode[] | null | undefined {
  const round = getCurrentRound(state);
  if (!round) return null;
  if (!round.id.includes('stream')) return undefined;
  const failed: EventNode[] = [];
  walkPreOrder(round.rootNode, (node) => {
    if (node.error) failed.push(node);
  });
  return failed.length > 0 ? failed : null;
}

const selectCurrentSessionRounds = (state: ChatReads): SearchRound[] => getCurrentSession(state)?.rounds ?? EMPTY_ROUNDS;

const withExecutorChildren = (rounds: SearchRound[], flatten: (node: EventNode) => EventNode[]) =>
  rounds.map((round) => ({
    ...round,
    rootNode: {
      ...round.rootNode,
      children: round.rootNode.children.map((child) =>
        child.end?.name === 'executor_agent' ? { ...child, children: flatten(child) } : child,
      ),
    },
  }));

export const selectSearchVerificationRounds = createSelector([selectCurrentSessionRounds], (rounds) =>
  withExecutorChildren(rounds, getFlatErrorAndVerification),
);

export const selectSearchOnlyVerificationRounds = createSelector([selectCurrentSessionRounds], (rounds) =>
  withExecutorChildren(rounds, getFlatOnlyVerification),
);

export const selectHasVerificationRounds = createSelector([selectCurrentSessionRounds], (rounds) =>
  rounds.some((round) => {
    let found = false;
    walkPreOrder(round.rootNode, (node) => {
      found = node.end?.name === 'verification';
      return found;
    });
    return found;
  }),
);

export const chatSelectors = {
  getCurrentSession,
  getCurrentRound,
  getCurrentRoundChildren,
  getRootNode,
  getAllRounds,
  getCurrentMxAgentStart,
  getTaskStatus,
  getTaskStart,
  getJobCounts,
  getNewSessionLoading,
  findNodeHasEndByRunId,
  errorMessage,
  getVerifyCount: (state: ChatReads) => state.chat.verifyCount,
  getSearchVerificationRounds: () => selectSearchVerificationRounds,
  getSearchOnlyVerificationRounds: () => selectSearchOnlyVerificationRounds,
  hasVerificationRounds: () => selectHasVerificationRounds,
};
