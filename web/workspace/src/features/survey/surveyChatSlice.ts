// Literature review rounds: one session per review session id, one round per run shown, each round
// holding the run's event tree (the same tree the deep search builds).
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import {
  type HistoryItem,
  insertIntoCurrentRound,
  isRootStart,
  isTerminatingEvent,
  openRound,
  parseStreamRecord,
  recordFromHistoryItem,
  type SearchRound,
  type SearchStreamEvent,
  usageOf,
} from '../../entities/chat';

export interface SurveySession {
  sessionId: string;
  rounds: SearchRound[];
  currentRoundId?: string;
  tokenUsage?: Record<string, unknown>;
  publicCollectionId?: string;
  publicCollectionShortName?: string;
}

export interface SurveyChatState {
  surveySessions: Record<string, SurveySession>;
  currentSurveySessionId: string | null;
}

const initialState: SurveyChatState = { surveySessions: {}, currentSurveySessionId: null };

function ensureSession(state: SurveyChatState, id: string): SurveySession {
  state.surveySessions[id] ??= { sessionId: id, rounds: [] };
  return state.surveySessions[id];
}

function keepPublicCollection(session: SurveySession, record: SearchStreamEvent): void {
  const metadata = record.metadata ?? {};
  if (session.publicCollectionId === undefined && metadata.public_collection_id !== undefined)
    session.publicCollectionId = metadata.public_collection_id as string;
  if (session.publicCollectionShortName === undefined && metadata.public_collection_short_name !== undefined)
    session.publicCollectionShortName = metadata.public_collection_short_name as string;
}

const firstSessionUuid = (items: HistoryItem[]): string => String(items[0]?.metadata?.session_uuid ?? '');

export const surveyChatSlice = createSlice({
  name: 'surveyChat',
  initialState,
  reducers: {
    addMessage(state, action: PayloadAction<{ data: string | Partial<SearchStreamEvent> }>) {
      const record = parseStreamRecord(action.payload.data);
      if (!record) return;
      const session = ensureSession(state, String(record.session_uuid ?? ''));
      if (isRootStart(record)) openRound(session, record.run_id ?? '');
      const usage = usageOf(record);
      if (usage && Number(usage.total_tokens ?? 0) > Number(session.tokenUsage?.total_tokens ?? 0))
        session.tokenUsage = usage;
      keepPublicCollection(session, record);
      insertIntoCurrentRound(session, record);
    },

    addHistoryMessages(state, action: PayloadAction<{ messages: HistoryItem[][] }>) {
      const todo = StorageTTL.get<Record<string, unknown>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
      try {
        for (const group of action.payload.messages ?? []) {
          if (!Array.isArray(group) || group.length === 0) continue;
          const key = firstSessionUuid(group);
          const session = ensureSession(state, key);
          const pending = !!todo && Object.prototype.hasOwnProperty.call(todo, key);
          for (const item of group) {
            const m = item?.metadata ?? {};
            // A run that is still going on must not look finished.
            if (pending && m.name === 'mx_agent' && isTerminatingEvent(m.event)) continue;
            const record = recordFromHistoryItem(item, 'all');
            if (isRootStart(record)) openRound(session, record.run_id ?? '');
            session.tokenUsage = usageOf(record);
            keepPublicCollection(session, record);
            insertIntoCurrentRound(session, record);
          }
        }
      } catch (error) {
        console.error('Error occurred while processing messages:', error);
      }
    },

    addRestoreMessages(state, action: PayloadAction<{ messages: HistoryItem[]; uuid?: string | null }>) {
      const items = action.payload.messages ?? [];
      if (!Array.isArray(items) || items.length === 0) return;
      try {
        const session = ensureSession(state, action.payload.uuid || firstSessionUuid(items));
        for (const item of items) {
          const record = recordFromHistoryItem(item, 'none');
          if (isRootStart(record)) openRound(session, record.run_id ?? '');
          session.tokenUsage = usageOf(record);
          insertIntoCurrentRound(session, record);
        }
      } catch {
        // What was imported before the broken record stays.
      }
    },

    /**
     * The session's last run stopped before its end (its stream failed, ended without its done
     * record or was stopped): the round keeps what arrived and shows as stopped, not as running.
     */
    interruptRound(state, action: PayloadAction<{ sessionId: string }>) {
      const rounds = state.surveySessions[action.payload.sessionId]?.rounds ?? [];
      const round = rounds[rounds.length - 1];
      if (!round) return;
      const root = round.rootNode;
      if (root.end || root.error || root.cancel) return;
      round.settled = true;
      round.interrupted = true;
    },

    setCurrentSurveySessionId(state, action: PayloadAction<string | null>) {
      state.currentSurveySessionId = action.payload;
    },

    clearSurveySession(state, action: PayloadAction<{ sessionId: string }>) {
      delete state.surveySessions[action.payload.sessionId];
    },
  },
});

export const surveyChatActions = surveyChatSlice.actions;
export const surveyChatReducer = surveyChatSlice.reducer;
