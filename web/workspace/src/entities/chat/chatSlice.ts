// The deep-search event tree: rounds per search session, fed from live stream records, stored
// histories and shared histories.
import { createAsyncThunk, type PayloadAction } from '@reduxjs/toolkit';

import { chatService } from '../../api/services';
import { failureOf, type Failure, type RejectFailure } from '../../lib/failure';
import {
  createRound,
  currentRoundOf,
  findNodeInTree,
  insertIntoCurrentRound,
  isRootStart,
  openRound,
  slotOfEvent,
  usageOf,
  type ChatSessionState,
} from './eventTree';
import {
  createRoundsSlice,
  ensureRoundsSession,
  groupSessionKey,
  recordFromHistoryItem,
  searchTree,
  settle,
  type HistoryItem,
} from './roundsSlice';

export * from './eventTree';

export const NEW_SESSION_PLACEHOLDER_ID = '__new_session_loading__';

export type SortKey = 'general' | 'most-citations' | 'newest';

export interface SearchFilters {
  criteria?: unknown;
  years?: unknown;
  relevance?: unknown;
  options?: unknown;
}

/**
 * Where the load of a search session's stored history stands: asked and not yet answered, answered
 * (the rounds hold what the service keeps), or failed with the load's failure.
 */
export type HistoryLoad = { status: 'loading' } | { status: 'loaded' } | { status: 'failed'; error: Failure };

export interface ChatState {
  chatSessions: Record<string, ChatSessionState>;
  searchMetadata: Record<string, Record<string, unknown>>;
  filters: SearchFilters;
  newSessionLoading: Record<string, true>;
  /** The history loads of the search sessions opened in this page, by session UUID. */
  historyLoads: Record<string, HistoryLoad>;
  verifyCount: number;
  sort: SortKey;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithChat {
  chat: ChatState;
}

const initialState: ChatState = {
  chatSessions: {},
  searchMetadata: {},
  filters: {},
  newSessionLoading: {},
  historyLoads: {},
  verifyCount: 0,
  sort: 'general',
};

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

const ensureSession = (state: ChatState, key: string, sessionId = key) =>
  ensureRoundsSession(state.chatSessions, key, sessionId);

export const chatSlice = createRoundsSlice('chat', {
  initialState,
  sessions: (state: ChatState) => state.chatSessions,
  tree: searchTree<ChatSessionState>({ rebuildOnReplay: true, liveRounds: true, humanRoundsOnDesktopOnly: true }),
  rounds: ['addMessage', 'addHistoryMessages', 'addRestoreMessages', 'sendMessage'],
  reducers: {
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
          existing.stopped = false;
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
      round.stopped = false;
    },

    /**
     * A stream that is over without its root end: the round counts as finished until it gets a
     * new record, so no view waits for an end that will not come. `interrupted` (the stream failed
     * or ended without its done record) marks it as stopped rather than finished. A stream that
     * failed before any round of the question arrived leaves a stopped round holding the
     * `question`, so the page shows what was asked and that it stopped. `stopped`: the stream was
     * closed on purpose (the user stopped the search), so nothing about it failed.
     */
    settleRound(
      state,
      action: PayloadAction<{ sessionId: string; runId?: string | null; interrupted?: boolean; stopped?: boolean; question?: string }>,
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
      if (round) settle(round, action.payload.interrupted, action.payload.stopped);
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

    setHistoryLoad(state, action: PayloadAction<{ sessionId: string; load: HistoryLoad }>) {
      const { sessionId, load } = action.payload;
      if (sessionId) state.historyLoads[sessionId] = load;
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

export interface HistoryAnswer {
  messages?: unknown;
  pagination?: unknown;
  is_owner?: unknown;
  [member: string]: unknown;
}

export const fetchChatHistory = createAsyncThunk<
  HistoryAnswer,
  { isLibraryChat?: boolean; session_id?: string; page?: number; page_size?: number; category?: string },
  RejectFailure
>('chat/fetchChatHistory', async ({ isLibraryChat = false, ...body }, { rejectWithValue }) => {
  try {
    return (await chatService.getChatHistory(body, isLibraryChat)) as HistoryAnswer;
  } catch (error) {
    return rejectWithValue(failureOf(error, 'chatHistoryFailed'));
  }
});

export const fetchShareHistory = createAsyncThunk<HistoryAnswer, { uu_id: string }, RejectFailure>(
  'chat/fetchHistory',
  async ({ uu_id }, { rejectWithValue }) => {
    try {
      return (await chatService.getShareHistory({ uu_id })) as HistoryAnswer;
    } catch (error) {
      return rejectWithValue(failureOf(error, 'shareHistoryFailed'));
    }
  },
);

const messageOf = (error: unknown): string | undefined =>
  error instanceof Error && error.message ? error.message : undefined;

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
