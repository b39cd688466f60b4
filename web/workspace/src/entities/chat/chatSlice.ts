// The deep-search event tree: rounds per search session, fed from live stream records, stored
// histories and shared histories.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { chatService } from '../../api/services';
import { isDesktopRuntime } from '@tessarka/common/desktop';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { isTerminatingEvent } from './events';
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

export * from './eventTree';

export const NEW_SESSION_PLACEHOLDER_ID = '__new_session_loading__';

export type SortKey = 'general' | 'most-citations' | 'newest';

export interface SearchFilters {
  criteria?: unknown;
  years?: unknown;
  relevance?: unknown;
  options?: unknown;
}

export interface ChatState {
  chatSessions: Record<string, ChatSessionState>;
  searchMetadata: Record<string, Record<string, unknown>>;
  filters: SearchFilters;
  newSessionLoading: Record<string, true>;
  verifyCount: number;
  sort: SortKey;
}

const initialState: ChatState = {
  chatSessions: {},
  searchMetadata: {},
  filters: {},
  newSessionLoading: {},
  verifyCount: 0,
  sort: 'general',
};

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

function ensureSession(state: ChatState, key: string, sessionId = key): ChatSessionState {
  state.chatSessions[key] ??= { sessionId, rounds: [] };
  return state.chatSessions[key];
}

/** A stored record into its session: opening rounds, the token usage, then the tree. */
function importStored(session: ChatSessionState, record: SearchStreamEvent, rebuilt: Set<string>): void {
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

const groupSessionKey = (group: HistoryItem[]): string => String(group[0]?.metadata?.session_uuid ?? '');

interface VotePayload {
  session_id: string;
  root_id: string;
  run_id: string;
  vote: number;
}

function markEnds(state: ChatState, payload: VotePayload, field: 'vote' | 'in_library'): void {
  const session = state.chatSessions[payload.session_id];
  if (!session) return;
  for (const round of session.rounds) {
    if (round.rootNode.runId !== payload.root_id) continue;
    const node = findNodeInTree(round, payload.run_id);
    if (node?.end) node.end[field] = payload.vote;
  }
}

export const chatSlice = createSlice({
  name: 'chat',
  initialState,
  reducers: {
    addMessage(state, action: PayloadAction<{ data: string | Partial<SearchStreamEvent> }>) {
      const record = parseStreamRecord(action.payload.data);
      if (!record) return;
      const session = ensureSession(state, String(record.session_uuid ?? ''));
      if (isRootStart(record)) openRound(session, record.run_id ?? '');
      const usage = usageOf(record);
      const total = Number(usage?.total_tokens ?? 0);
      if (usage && total && total > Number(session.tokenUsage?.total_tokens ?? 0)) session.tokenUsage = usage;
      insertIntoCurrentRound(session, record);
      const round = currentRoundOf(session);
      if (round) round.live = !hasAgentEnd(round);
    },

    addHistoryMessages(state, action: PayloadAction<{ messages: HistoryItem[][]; pagination?: unknown }>) {
      const todo = StorageTTL.get<Record<string, unknown>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
      const rebuilt = new Set<string>();
      try {
        for (const group of action.payload.messages ?? []) {
          if (!Array.isArray(group) || group.length === 0) continue;
          const key = groupSessionKey(group);
          const session = ensureSession(state, key);
          const pending = Object.prototype.hasOwnProperty.call(todo, key);
          // A round a live stream is filling keeps its nodes: a replay would rebuild it from the
          // stored part only. Its stored records fill only the slots the stream has not filled.
          const live = liveRoundOf(session);
          let merging = false;
          for (const item of group) {
            const m = item?.metadata ?? {};
            // While the run is pending its root must not look finished.
            if (pending && m.name === 'mx_agent' && isTerminatingEvent(m.event)) continue;
            const record = recordFromHistoryItem(item, 'all');
            if (isRootStart(record)) merging = !!live && record.run_id === live.rootNode.runId;
            if (merging && live) mergeIntoLive(live, record);
            else importStored(session, record, rebuilt);
          }
          if (live) {
            for (const round of session.rounds) round.isActive = round === live;
            session.currentRoundId = live.id;
          }
        }
      } catch (error) {
        console.error('Error occurred while processing messages:', error);
      }
    },

    addRestoreMessages(state, action: PayloadAction<{ messages: HistoryItem[] }>) {
      const items = action.payload.messages ?? [];
      if (items.length === 0) return;
      try {
        const session = ensureSession(state, groupSessionKey(items));
        const rebuilt = new Set<string>();
        for (const item of items) importStored(session, recordFromHistoryItem(item, 'none'), rebuilt);
      } catch {
        // A broken restore list keeps what it managed to import.
      }
    },

    addSharedHistoryMessages(state, action: PayloadAction<{ messages: HistoryItem[][]; uuid?: string }>) {
      const { uuid } = action.payload;
      if (!uuid) return;
      try {
        for (const group of action.payload.messages ?? []) {
          if (!Array.isArray(group) || group.length === 0) continue;
          const session = ensureSession(state, uuid, groupSessionKey(group));
          for (const item of group) {
            const record = recordFromHistoryItem(item, 'event_id');
            const slot = slotOfEvent(record.event);
            // A second load of the same share leaves the tree as it is.
            if (slot && slot !== 'start') {
              const filled = session.rounds.some((round) => !!findNodeInTree(round, record.run_id ?? '')?.[slot]);
              if (filled) continue;
            }
            if (isRootStart(record)) openRound(session, record.run_id ?? '');
            session.tokenUsage = usageOf(record);
            insertIntoCurrentRound(session, record);
          }
        }
      } catch {
        // As with restores, what was imported stays.
      }
    },

    addSearchMetadata(state, action: PayloadAction<{ sessionId: string; [field: string]: unknown }>) {
      const { sessionId, ...fields } = action.payload;
      state.searchMetadata[sessionId] = { ...(state.searchMetadata[sessionId] ?? {}), ...fields };
    },

    updatePendingMessage(state, action: PayloadAction<{ data: { uuid?: string; run_id?: string } | null }>) {
      try {
        const uuid = String(action.payload.data?.uuid ?? '');
        const runId = String(action.payload.data?.run_id ?? '');
        const session = ensureSession(state, uuid);
        const existing = session.rounds.find((round) => round.rootNode.runId === runId);
        if (existing) {
          existing.isActive = true;
          existing.settled = false;
          existing.interrupted = false;
          session.currentRoundId = existing.id;
          return;
        }
        // A synthetic root start: the round counts as running until the real one replaces it.
        const round = createRound('stream', runId);
        round.rootNode.start = { event: 'onAgentStart', name: 'mx_agent', data: {}, session_uuid: uuid, metadata: {} };
        session.rounds.push(round);
        session.currentRoundId = round.id;
      } catch {
        // A malformed notice changes nothing.
      }
    },

    sendMessage(state, action: PayloadAction<{ sessionId: string; message: string }>) {
      if (!isDesktopRuntime()) return;
      const session = ensureSession(state, action.payload.sessionId);
      const round = createRound('human', '', { humanMessage: action.payload.message });
      session.rounds.push(round);
      session.currentRoundId = round.id;
    },

    setVoted(state, action: PayloadAction<VotePayload>) {
      markEnds(state, action.payload, 'vote');
    },

    setDeepMoveLibs(state, action: PayloadAction<VotePayload>) {
      markEnds(state, action.payload, 'in_library');
    },

    delMxAgentEnd(state, action: PayloadAction<{ sessionId: string; runId: string }>) {
      const round = state.chatSessions[action.payload.sessionId]?.rounds.find(
        (candidate) => candidate.rootNode.runId === action.payload.runId,
      );
      if (!round) return;
      delete round.rootNode.end;
      delete round.rootNode.error;
      delete round.rootNode.cancel;
      round.settled = false;
      round.interrupted = false;
    },

    /**
     * A stream that is over without its root end: the round counts as finished until it gets a
     * new record, so no view waits for an end that will not come. `interrupted` (the stream failed
     * or ended without its done record) marks it as stopped rather than finished. A stream that
     * failed before any round of the question arrived leaves a stopped round holding the
     * `question`, so the page shows what was asked and that it stopped.
     */
    settleRound(
      state,
      action: PayloadAction<{ sessionId: string; runId?: string | null; interrupted?: boolean; question?: string }>,
    ) {
      const { runId, interrupted, question } = action.payload;
      const failedQuestion = interrupted && question?.trim() ? question.trim() : '';
      const existing = state.chatSessions[action.payload.sessionId];
      if (!existing && !failedQuestion) return;
      const session = existing ?? ensureSession(state, action.payload.sessionId);
      let round = runId
        ? session.rounds.find((candidate) => candidate.rootNode.runId === runId)
        : currentRoundOf(session);
      // Nothing of the stream arrived: the question's own round is the one just asked (the
      // desktop's human round) or a new one, never an earlier finished round.
      if (failedQuestion && !runId && (round?.humanMessage !== failedQuestion || round.rootNode.runId)) round = undefined;
      if (!round && failedQuestion) {
        for (const other of session.rounds) other.isActive = false;
        round = createRound('human', '', { humanMessage: failedQuestion });
        session.rounds.push(round);
        session.currentRoundId = round.id;
      }
      if (!round) return;
      const root = round.rootNode;
      if (root.end || root.error || root.cancel) return;
      round.settled = true;
      // No stream fills it any more: a later history answer may rebuild it from what was stored.
      round.live = false;
      if (action.payload.interrupted) round.interrupted = true;
    },

    setFilters(state, action: PayloadAction<SearchFilters>) {
      const { criteria, years, relevance, options } = action.payload;
      state.filters = { criteria, years, relevance, options };
    },

    clearFilters(state) {
      state.filters = {};
    },

    setVerifyCount(state, action: PayloadAction<number>) {
      state.verifyCount = action.payload;
    },

    setSort(state, action: PayloadAction<SortKey>) {
      state.sort = action.payload;
    },

    setNewSessionLoading(state, action: PayloadAction<{ sessionId: string; loading: boolean }>) {
      const { sessionId, loading } = action.payload;
      if (!sessionId) return;
      if (loading) state.newSessionLoading[sessionId] = true;
      else delete state.newSessionLoading[sessionId];
    },
  },
});

export const chatActions = chatSlice.actions;
export const chatReducer = chatSlice.reducer;

// ---- requests ----------------------------------------------------------------------------------

const messageOf = (error: unknown): string | undefined =>
  error instanceof Error && error.message ? error.message : undefined;

export interface HistoryAnswer {
  messages?: unknown;
  pagination?: unknown;
  is_owner?: unknown;
  [member: string]: unknown;
}

export const fetchChatHistory = createAsyncThunk<
  HistoryAnswer,
  { isLibraryChat?: boolean; session_id?: string; page?: number; page_size?: number; category?: string },
  { rejectValue: string }
>('chat/fetchChatHistory', async ({ isLibraryChat = false, ...body }, { rejectWithValue }) => {
  try {
    return (await chatService.getChatHistory(body, isLibraryChat)) as HistoryAnswer;
  } catch (error) {
    return rejectWithValue(messageOf(error) ?? '获取聊天历史失败');
  }
});

export const fetchShareHistory = createAsyncThunk<HistoryAnswer, { uu_id: string }, { rejectValue: string }>(
  'chat/fetchHistory',
  async ({ uu_id }, { rejectWithValue }) => {
    try {
      return (await chatService.getShareHistory({ uu_id })) as HistoryAnswer;
    } catch (error) {
      return rejectWithValue(messageOf(error) ?? '获取分享历史失败');
    }
  },
);

const passError = <A, R>(type: string, call: (arg: A) => Promise<R>) =>
  createAsyncThunk<R, A, { rejectValue: unknown }>(type, async (arg, { rejectWithValue }) => {
    try {
      return await call(arg);
    } catch (error) {
      return rejectWithValue(messageOf(error) ?? error);
    }
  });

export const messageVote = passError(
  'chat/messageVote',
  (arg: { root_id: string; run_id: string; event_id?: number; vote: number; session_id: string }) =>
    chatService.messageVote({
      root_id: arg.root_id,
      run_id: arg.run_id,
      event_id: arg.event_id ?? -1,
      vote: arg.vote,
      session_id: arg.session_id,
    }),
);

export const deepMoveLibs = passError(
  'chat/deepMoveLibs',
  (arg: { root_id: string; run_id: string; session_id: string; event_id?: number }) =>
    chatService.deepMoveLibs({
      root_id: arg.root_id,
      run_id: arg.run_id,
      vote: 1,
      session_id: arg.session_id,
      attr: 'in_library',
      event_id: arg.event_id,
    }),
);

export const quickMoveLibs = passError('chat/quickMoveLibs', (arg: { session_id: string; serp_id: string }) =>
  chatService.quickMoveLibs({ session_id: arg.session_id, serp_id: arg.serp_id, vote: 1, attr: 'in_library' }),
);

export const issueReport = passError('chat/issueReport', (arg: { session_id: string; root_id: string }) =>
  chatService.issueReport({ session_id: arg.session_id, root_id: arg.root_id }),
);

export const chatThunks = { fetchChatHistory, fetchShareHistory, messageVote, deepMoveLibs, quickMoveLibs, issueReport };
