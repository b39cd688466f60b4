// Library chat rounds: questions answered from the user's own library, streamed as agent events
// into a tree per round. Unlike the search tree, every root start opens a new round and every
// streamed piece of a run is appended to its slot.
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { generateRoundId } from '../../entities/chat';
import { resolveSessionId } from '../../entities/session';
import type { SessionState } from '../../entities/session';

export interface StreamEvent {
  event?: string;
  name?: string;
  data?: { action?: unknown; content?: unknown; metadata?: unknown; error?: unknown; [key: string]: unknown };
  session_id?: string;
  session_uuid?: string;
  run_id?: string;
  parent_id?: string;
  is_answer?: boolean;
  created_at?: unknown;
  metadata?: Record<string, unknown>;
  [key: string]: unknown;
}

type Slot = 'start' | 'end' | 'stream' | 'error' | 'cancel';
const SLOTS: Slot[] = ['start', 'end', 'stream', 'error', 'cancel'];

export interface EventNode {
  runId: string;
  parentId?: string;
  depth: number;
  children: EventNode[];
  siblings: string[];
  start?: StreamEvent;
  end?: StreamEvent;
  stream?: StreamEvent;
  error?: StreamEvent;
  cancel?: StreamEvent;
}

export interface ChatRound {
  id: string;
  rootNode: EventNode;
  createdAt: string;
  isActive: boolean;
  humanMessage?: string;
}

export interface ChatSessionState {
  sessionId: string;
  rounds: ChatRound[];
  currentRoundId?: string;
  tokenUsage?: unknown;
}

export interface LibraryChatState {
  chatSessions: Record<string, ChatSessionState>;
  modesX: { normal: Record<string, string>; noSession: Record<string, string> };
}

const initialState: LibraryChatState = { chatSessions: {}, modesX: { normal: {}, noSession: {} } };

const kindOf = (record: StreamEvent): Slot | undefined => {
  const event = String(record.event ?? '').toLowerCase();
  return SLOTS.find((slot) => event.includes(slot));
};

const emptyNode = (runId: string, depth = 0): EventNode => ({ runId, depth, children: [], siblings: [] });

function sessionFor(state: LibraryChatState, key: string): ChatSessionState {
  state.chatSessions[key] ??= { sessionId: key, rounds: [] };
  return state.chatSessions[key];
}

const currentRound = (session: ChatSessionState) => session.rounds.find((round) => round.id === session.currentRoundId);

function findNode(node: EventNode, runId: string): EventNode | undefined {
  if (node.runId === runId) return node;
  for (const child of node.children) {
    const found = findNode(child, runId);
    if (found) return found;
  }
  return undefined;
}

function nodeFor(round: ChatRound, record: StreamEvent): EventNode {
  const runId = String(record.run_id ?? '');
  const existing = findNode(round.rootNode, runId);
  if (existing) return existing;
  const parentId = record.parent_id ? String(record.parent_id) : '';
  const root = round.rootNode;
  if (parentId) {
    const parent = findNode(root, parentId);
    if (parent) {
      const node: EventNode = { ...emptyNode(runId, parent.depth + 1), parentId };
      parent.children.push(node);
      for (const child of parent.children) {
        child.siblings = parent.children.filter((other) => other !== child).map((other) => other.runId);
      }
      return node;
    }
    const node: EventNode = { ...emptyNode(runId, 1), parentId };
    root.children.push({ ...emptyNode(parentId, 0), children: [node] });
    return node;
  }
  if (root.runId) {
    const node = emptyNode(runId, 0);
    root.children.push(node);
    return node;
  }
  root.runId = runId;
  return root;
}

/** Puts a record into the current round, appending each streamed piece to what its slot holds. */
function updateTreeNodes(session: ChatSessionState, record: StreamEvent, slot: Slot) {
  const round = currentRound(session);
  if (!round) return;
  const node = nodeFor(round, record);
  const held = node[slot];
  if (!held) {
    node[slot] = record;
    return;
  }
  const data = { ...(held.data ?? {}) };
  const next = record.data?.content;
  data.content = typeof next === 'string' ? `${typeof data.content === 'string' ? data.content : ''}${next}` : next;
  data.action = record.data?.action;
  data.metadata = record.data?.metadata;
  data.error = record.data?.error;
  node[slot] = {
    ...held,
    data,
    is_answer: record.is_answer,
    created_at: record.created_at,
    metadata: record.metadata,
  };
}

function openRound(session: ChatSessionState, record: StreamEvent, suffix: string) {
  const current = currentRound(session);
  if (current) current.isActive = false;
  const round: ChatRound = {
    id: generateRoundId(suffix),
    rootNode: emptyNode(String(record.run_id ?? '')),
    createdAt: new Date().toISOString(),
    isActive: true,
  };
  session.rounds.push(round);
  session.currentRoundId = round.id;
}

function applyRecord(state: LibraryChatState, record: StreamEvent, suffix: string) {
  const session = sessionFor(state, String(record.session_uuid ?? ''));
  const slot = kindOf(record);
  if (slot === 'start' && !record.parent_id) openRound(session, record, suffix);
  session.tokenUsage = record.metadata?.usage;
  if (slot) updateTreeNodes(session, record, slot);
}

export interface HistoryItem {
  metadata?: Record<string, unknown> & { metadata?: Record<string, unknown>; data?: Record<string, unknown> };
}

function recordFromHistory(item: HistoryItem): StreamEvent {
  const m = item.metadata ?? {};
  const data = (m.data ?? {}) as Record<string, unknown>;
  return {
    event: m.event as string,
    name: m.name as string,
    data: { action: data.action, content: data.content, metadata: data.metadata, error: data.error },
    session_id: m.session_id === undefined || m.session_id === null ? (m.session_id as undefined) : String(m.session_id),
    session_uuid: m.session_uuid as string,
    run_id: m.run_id as string,
    parent_id: m.parent_id as string,
    is_answer: m.is_answer as boolean,
    created_at: m.created_at,
    metadata: m.metadata,
  };
}

export const libraryChatSlice = createSlice({
  name: 'libraryChat',
  initialState,
  reducers: {
    addMessage(state, action: PayloadAction<{ data: string | StreamEvent }>) {
      let record: StreamEvent;
      const { data } = action.payload;
      if (typeof data === 'string') {
        if (data.startsWith('[PENDING]:') || data.startsWith('[DONE]:')) return;
        try {
          record = JSON.parse(data) as StreamEvent;
        } catch (error) {
          console.error('Failed to parse data string:', error);
          return;
        }
      } else {
        record = data;
      }
      if (!record || typeof record !== 'object') return;
      applyRecord(state, record, 'stream');
    },
    addHistoryMessages(state, action: PayloadAction<{ messages: HistoryItem[][] }>) {
      try {
        for (const group of action.payload.messages ?? []) {
          if (!group?.length) continue;
          const key = String(group[0]?.metadata?.session_uuid ?? '');
          for (const item of group) {
            const record = { ...recordFromHistory(item), session_uuid: key };
            const slot = kindOf(record);
            const session = sessionFor(state, key);
            // A record any round already holds (an import of the same history again) is skipped.
            const runId = String(record.run_id ?? '');
            if (slot && session.rounds.some((round) => findNode(round.rootNode, runId)?.[slot])) continue;
            applyRecord(state, record, 'history');
          }
        }
      } catch (error) {
        console.error(error);
      }
    },
    sendMessage(state, action: PayloadAction<{ sessionId: string; message: string }>) {
      const session = sessionFor(state, action.payload.sessionId);
      const current = currentRound(session);
      if (current) current.isActive = false;
      const round: ChatRound = {
        id: generateRoundId('human'),
        rootNode: emptyNode(''),
        humanMessage: action.payload.message,
        createdAt: new Date().toISOString(),
        isActive: true,
      };
      session.rounds.push(round);
      session.currentRoundId = round.id;
    },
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

interface WithLibraryChat {
  libraryChat: LibraryChatState;
  session: SessionState;
  route: { location: { pathname?: string } };
}

const currentSession = (state: WithLibraryChat): ChatSessionState | null => {
  const id = resolveSessionId(state.route.location?.pathname, state.session);
  return (id && state.libraryChat.chatSessions[id]) || null;
};

const currentRoundOf = (state: WithLibraryChat): ChatRound | null => {
  const session = currentSession(state);
  return (session && currentRound(session)) || null;
};

function countNodes(node: EventNode, counts: { total: number; completed: number }) {
  if (node.start) counts.total += 1;
  if (node.end || node.error) counts.completed += 1;
  for (const child of node.children) countNodes(child, counts);
}

export const libraryChatSelectors = {
  getNormalMode: (state: WithLibraryChat) => {
    const id = resolveSessionId(state.route.location?.pathname, state.session);
    return id ? (state.libraryChat.modesX.normal[id] ?? '') : '';
  },
  getNoSessionMode: (state: WithLibraryChat) => state.libraryChat.modesX.noSession['/app/chat'],
  getCurrentSession: currentSession,
  getCurrentRound: currentRoundOf,
  getCurrentRoundChildren: (state: WithLibraryChat) => currentRoundOf(state)?.rootNode.children ?? [],
  getRootNode: (state: WithLibraryChat) => currentRoundOf(state)?.rootNode ?? null,
  getAllRounds: (prefix: string) => (state: WithLibraryChat) =>
    (state.route.location.pathname ?? '').startsWith(prefix) ? (currentSession(state)?.rounds ?? []) : [],
  getJobCounts: (state: WithLibraryChat) => {
    const round = currentRoundOf(state);
    const counts = { total: 0, completed: 0 };
    if (round) countNodes(round.rootNode, counts);
    return { ...counts, current: counts.completed };
  },
  getTaskStart: (state: WithLibraryChat) => {
    const root = currentRoundOf(state)?.rootNode;
    if (!root) return false;
    if (root.start && root.end) return false;
    return !root.end && !root.cancel && !root.error;
  },
};

export const libraryChatActions = libraryChatSlice.actions;
export const libraryChatReducer = libraryChatSlice.reducer;
