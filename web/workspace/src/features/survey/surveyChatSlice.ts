// Literature review rounds: one session per review session id, one round per run shown, each round
// holding the run's event tree (the same tree the deep search builds).
import { type PayloadAction } from '@reduxjs/toolkit';

import { createRoundsSlice, searchTree, settle, type SearchRound, type SearchStreamEvent } from '../../entities/chat';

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

/** The store as this slice's readers see it: the slice under its key. */
export interface WithSurveyChat {
  surveyChat: SurveyChatState;
}

const initialState: SurveyChatState = { surveySessions: {}, currentSurveySessionId: null };

function keepPublicCollection(session: SurveySession, record: SearchStreamEvent): void {
  const metadata = record.metadata ?? {};
  if (session.publicCollectionId === undefined && metadata.public_collection_id !== undefined)
    session.publicCollectionId = metadata.public_collection_id as string;
  if (session.publicCollectionShortName === undefined && metadata.public_collection_short_name !== undefined)
    session.publicCollectionShortName = metadata.public_collection_short_name as string;
}

export const surveyChatSlice = createRoundsSlice('surveyChat', {
  initialState,
  sessions: (state: SurveyChatState) => state.surveySessions,
  tree: searchTree<SurveySession>({ rebuildOnReplay: false, liveRounds: false, onRecord: keepPublicCollection }),
  rounds: ['addMessage', 'addHistoryMessages', 'addRestoreMessages'],
  reducers: {
    /**
     * The session's last run stopped before its end (its stream failed, ended without its done
     * record or was stopped): the round keeps what arrived and shows as stopped, not as running.
     */
    interruptRound(state, action: PayloadAction<{ sessionId: string }>) {
      const rounds = state.surveySessions[action.payload.sessionId]?.rounds ?? [];
      const round = rounds[rounds.length - 1];
      if (round) settle(round, true);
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
