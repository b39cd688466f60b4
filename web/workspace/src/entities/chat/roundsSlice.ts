// The rounds model of the chats: sessions keyed by id, each holding its rounds in the form of its
// tree, filled from live stream records, stored histories and restores. `createRoundsSlice` builds
// the slice of one chat; the chats differ only by their options (which tree, which reducers, how a
// replay treats the rounds it names, and the extra state each keeps). The trees: the search tree
// (eventTree.ts) of the deep search and the reviews, the appending tree (appendingTree.ts) of the
// library chat, and the per-task message tree (taskTree.ts) of the scholar Q&A.
import {
  createSlice,
  type CaseReducer,
  type Draft,
  type PayloadAction,
  type SliceCaseReducers,
  type ValidateSliceCaseReducers,
} from '@reduxjs/toolkit';

import { isDesktopRuntime } from '@tessarka/common/desktop';
import {
  applyAppendingRecord,
  holdsRecord,
  pushAppendingRound,
  type AppendingSession,
  type StreamEvent,
} from './appendingTree';
import {
  createRound,
  currentRoundOf,
  findNodeInTree,
  hasAgentEnd,
  insertIntoCurrentRound,
  isRootStart,
  liveRoundOf,
  openRound,
  parseStreamRecord,
  slotOfEvent,
  updateTreeNodes,
  usageOf,
  type ChatSessionState,
  type SearchRound,
  type SearchStreamEvent,
} from './eventTree';
import { isTerminatingEvent } from './events';

/** A stored event as the history answers list it: the event sits in its `metadata`. */
export interface HistoryItem {
  metadata?: Record<string, unknown> & { metadata?: Record<string, unknown> };
  [member: string]: unknown;
}

type HistoryExtras = 'all' | 'event_id' | 'none';

/** The record a history item stands for; `extras` says which of vote, in_library, event_id it keeps. */
export function recordFromHistoryItem(item: HistoryItem, extras: HistoryExtras): SearchStreamEvent {
  const m = (item?.metadata ?? {}) as Record<string, unknown>;
  const data = (m.data ?? {}) as Record<string, unknown>;
  const record: SearchStreamEvent = {
    event: m.event as string,
    name: m.name as string,
    data: { action: data.action as string, content: data.content, metadata: data.metadata as never, error: data.error },
    session_id: m.session_id === undefined || m.session_id === null ? (m.session_id as undefined) : String(m.session_id),
    session_uuid: m.session_uuid as string,
    task_id: m.task_id,
    run_id: m.run_id as string,
    parent_id: m.parent_id as string,
    is_answer: m.is_answer as boolean,
    created_at: m.created_at as string,
    metadata: ((m.metadata as Record<string, unknown>) ?? {}) as Record<string, unknown>,
  };
  if (extras === 'all') {
    record.vote = m.vote as number;
    record.in_library = m.in_library as number;
  }
  if (extras !== 'none') record.event_id = m.event_id as number;
  return record;
}

export const groupSessionKey = (group: HistoryItem[]): string => String(group[0]?.metadata?.session_uuid ?? '');

/** The session under `key`, made empty when there is none yet. */
export function ensureRoundsSession<S extends { sessionId: string; rounds: unknown[] }>(
  sessions: Record<string, S>,
  key: string,
  sessionId = key,
): S {
  sessions[key] ??= { sessionId, rounds: [] } as unknown as S;
  return sessions[key];
}

/**
 * A stream that is over without its root end: the round counts as finished until it gets a new
 * record. `interrupted` marks it as stopped rather than finished; `stopped` tells that it was
 * stopped on purpose rather than lost. A round whose root finished is left as it is.
 */
export function settle(round: SearchRound, interrupted: boolean | undefined, stopped = false): void {
  const root = round.rootNode;
  if (root.end || root.error || root.cancel) return;
  round.settled = true;
  // No stream fills it any more: a later history answer may rebuild it from what was stored.
  if (round.live) round.live = false;
  if (interrupted) round.interrupted = true;
  if (interrupted && stopped) round.stopped = true;
}

// ---- the trees -------------------------------------------------------------------------------

/**
 * How one chat's rounds take their records: the run tree and its rules. `state` is the chat's
 * whole state, for trees whose options keep marks beside the sessions.
 */
export interface RoundTree<Session, State = unknown> {
  /** A new session under `key`. */
  empty(key: string): Session;
  /** A live stream line or record, or null when it carries none. */
  parse(data: unknown): { session: string; record: unknown } | null;
  stream(session: Session, record: unknown, state: State): void;
  /**
   * A tree that files a whole history page under one session names it here (null: the page is
   * dropped); without it each group goes to the session its first record names.
   */
  historySession?(payload: HistoryPayload, state: State): string | null;
  /**
   * One group of a history answer (the records of a session); `pending` when its run is booked as
   * still running (pendingRuns.ts).
   */
  history(session: Session, group: HistoryItem[], key: string, replayed: Set<string>, pending: boolean): void;
  /** After a page filed under the one session `historySession` named. */
  afterHistory?(session: Session, key: string, state: State): void;
  restore(session: Session, items: HistoryItem[], replayed: Set<string>): void;
  /** Whether typed questions get rounds of their own here. */
  takesQuestions(): boolean;
  /** A typed question: its round, before any record of the answer. */
  human(session: Session, message: string): void;
}

export interface SearchTreeOptions<Session> {
  /**
   * A replay of a round already held rebuilds it from the replayed records (true, once per
   * action: `replayed` collects the rounds rebuilt so far), or goes on filling it (false).
   */
  rebuildOnReplay: boolean;
  /** Marks the round a live stream fills (`live`), so that a history answer leaves its nodes. */
  liveRounds: boolean;
  /** Typed questions open a round only in the desktop. */
  humanRoundsOnDesktopOnly?: boolean;
  /** Fields a session keeps from its live and history records (not from restores). */
  onRecord?: (session: Session, record: SearchStreamEvent) => void;
}

/** A stored record into its session: opening rounds, the token usage, then the tree. */
function importStored(session: ChatSessionState, record: SearchStreamEvent, rebuilt?: Set<string>): void {
  if (isRootStart(record)) openRound(session, record.run_id ?? '', rebuilt);
  session.tokenUsage = usageOf(record);
  insertIntoCurrentRound(session, record);
}

/** A stored record into a round a live stream is filling: only into a slot still empty. */
function mergeIntoLive(round: SearchRound, record: SearchStreamEvent): void {
  const slot = slotOfEvent(record.event);
  if (!slot) return;
  if (findNodeInTree(round, record.run_id ?? '')?.[slot]) return;
  updateTreeNodes(round, record, slot);
}

/** The deep-search tree (eventTree.ts): a root start re-activates the round its run id names. */
export function searchTree<Session extends ChatSessionState>(options: SearchTreeOptions<Session>): RoundTree<Session> {
  const rebuilding = (replayed: Set<string>) => (options.rebuildOnReplay ? replayed : undefined);
  return {
    empty: (key) => ({ sessionId: key, rounds: [] }) as unknown as Session,
    parse(data) {
      const record = parseStreamRecord(data as string | Partial<SearchStreamEvent>);
      return record ? { session: String(record.session_uuid ?? ''), record } : null;
    },
    stream(session, data) {
      const record = data as SearchStreamEvent;
      if (isRootStart(record)) openRound(session, record.run_id ?? '');
      const usage = usageOf(record);
      const total = Number(usage?.total_tokens ?? 0);
      if (usage && total && total > Number(session.tokenUsage?.total_tokens ?? 0)) session.tokenUsage = usage;
      options.onRecord?.(session, record);
      insertIntoCurrentRound(session, record);
      const round = currentRoundOf(session);
      if (options.liveRounds && round) round.live = !hasAgentEnd(round);
    },
    history(session, group, _key, replayed, pending) {
      const rebuilt = rebuilding(replayed);
      // A round a live stream is filling keeps its nodes: a replay would rebuild it from the
      // stored part only. Its stored records fill only the slots the stream has not filled.
      const live = liveRoundOf(session);
      let merging = false;
      for (const item of group) {
        const m = item?.metadata ?? {};
        // While a run is booked as pending its root must not look finished.
        if (pending && m.name === 'mx_agent' && isTerminatingEvent(m.event)) continue;
        const record = recordFromHistoryItem(item, 'all');
        options.onRecord?.(session, record);
        if (isRootStart(record)) merging = !!live && record.run_id === live.rootNode.runId;
        if (merging && live) mergeIntoLive(live, record);
        else importStored(session, record, rebuilt);
      }
      if (live) {
        for (const round of session.rounds) round.isActive = round === live;
        session.currentRoundId = live.id;
      }
    },
    restore(session, items, replayed) {
      const rebuilt = rebuilding(replayed);
      for (const item of items) importStored(session, recordFromHistoryItem(item, 'none'), rebuilt);
    },
    takesQuestions: () => !options.humanRoundsOnDesktopOnly || isDesktopRuntime(),
    human(session, message) {
      const round = createRound('human', '', { humanMessage: message });
      session.rounds.push(round);
      session.currentRoundId = round.id;
    },
  };
}

function appendingRecordFromHistory(item: HistoryItem, key: string): StreamEvent {
  const m = item.metadata ?? {};
  const data = (m.data ?? {}) as Record<string, unknown>;
  return {
    event: m.event as string,
    name: m.name as string,
    data: { action: data.action, content: data.content, metadata: data.metadata, error: data.error },
    session_id: m.session_id === undefined || m.session_id === null ? (m.session_id as undefined) : String(m.session_id),
    session_uuid: key,
    run_id: m.run_id as string,
    parent_id: m.parent_id as string,
    is_answer: m.is_answer as boolean,
    created_at: m.created_at,
    metadata: m.metadata,
  };
}

/** The library chat's tree (appendingTree.ts). */
export const appendingTree: RoundTree<AppendingSession> = {
  empty: (key) => ({ sessionId: key, rounds: [] }),
  parse(data) {
    let record: StreamEvent;
    if (typeof data === 'string') {
      try {
        record = JSON.parse(data) as StreamEvent;
      } catch (error) {
        console.error('Failed to parse data string:', error);
        return null;
      }
    } else {
      record = data as StreamEvent;
    }
    if (!record || typeof record !== 'object') return null;
    return { session: String(record.session_uuid ?? ''), record };
  },
  stream(session, record) {
    applyAppendingRecord(session, record as StreamEvent, 'stream');
  },
  history(session, group, key) {
    for (const item of group) {
      const record = appendingRecordFromHistory(item, key);
      // A record any round already holds (an import of the same history again) is skipped.
      if (holdsRecord(session, record)) continue;
      applyAppendingRecord(session, record, 'history');
    }
  },
  restore() {
    // The library chat restores through its history.
  },
  takesQuestions: () => true,
  human(session, message) {
    pushAppendingRound(session, 'human', '', message);
  },
};

// ---- the slice -------------------------------------------------------------------------------

/**
 * A page of stored history; `pendingRuns` (the booked runs, pendingRuns.ts) keeps their roots
 * running; `uuid` names the session for a tree that files the page under one.
 */
export interface HistoryPayload {
  messages: HistoryItem[][];
  uuid?: string | null;
  pagination?: unknown;
  pendingRuns?: Record<string, unknown>;
}

export interface RoundReducers<State> {
  addMessage: CaseReducer<State, PayloadAction<{ data: unknown }>>;
  addHistoryMessages: CaseReducer<State, PayloadAction<HistoryPayload>>;
  addRestoreMessages: CaseReducer<State, PayloadAction<{ messages: HistoryItem[]; uuid?: string | null }>>;
  sendMessage: CaseReducer<State, PayloadAction<{ sessionId: string; message: string }>>;
}

export interface RoundsOptions<State, Session, K extends keyof RoundReducers<State>, CR> {
  initialState: State | (() => State);
  /** The sessions in the state. */
  sessions: (state: State) => Record<string, Session>;
  tree: RoundTree<Session, State>;
  /** The round reducers this chat takes. */
  rounds: readonly K[];
  /** The chat's own reducers beside them. */
  reducers: CR;
}

export function createRoundsSlice<
  Name extends string,
  State,
  Session extends { sessionId: string },
  K extends keyof RoundReducers<State>,
  CR extends SliceCaseReducers<State>,
>(name: Name, options: RoundsOptions<State, Session, K, CR>) {
  const { tree } = options;
  const ensure = (state: Draft<State>, key: string): Session => {
    const sessions = options.sessions(state as State);
    sessions[key] ??= tree.empty(key);
    return sessions[key];
  };
  const all: RoundReducers<State> = {
    addMessage(state, action) {
      const parsed = tree.parse(action.payload.data);
      if (!parsed) return;
      tree.stream(ensure(state, parsed.session), parsed.record, state as State);
    },
    addHistoryMessages(state, action) {
      const replayed = new Set<string>();
      const booked = action.payload.pendingRuns ?? {};
      const one = tree.historySession?.(action.payload, state as State);
      if (one === null) return;
      try {
        for (const group of action.payload.messages ?? []) {
          if (!Array.isArray(group) || group.length === 0) continue;
          const key = one ?? groupSessionKey(group);
          const pending = Object.prototype.hasOwnProperty.call(booked, key);
          tree.history(ensure(state, key), group, key, replayed, pending);
        }
        if (one !== undefined) tree.afterHistory?.(ensure(state, one), one, state as State);
      } catch (error) {
        console.error('Error occurred while processing messages:', error);
      }
    },
    addRestoreMessages(state, action) {
      const items = action.payload.messages ?? [];
      if (!Array.isArray(items) || items.length === 0) return;
      try {
        const key = action.payload.uuid || groupSessionKey(items);
        tree.restore(ensure(state, key), items, new Set<string>());
      } catch {
        // A broken restore list keeps what it managed to import.
      }
    },
    sendMessage(state, action) {
      if (!tree.takesQuestions()) return;
      tree.human(ensure(state, action.payload.sessionId), action.payload.message);
    },
  };
  const taken = Object.fromEntries(options.rounds.map((key) => [key, all[key]])) as Pick<RoundReducers<State>, K>;
  return createSlice({
    name,
    initialState: options.initialState,
    reducers: { ...taken, ...options.reducers } as ValidateSliceCaseReducers<State, Pick<RoundReducers<State>, K> & CR>,
  });
}
