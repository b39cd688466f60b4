// The deep-search event tree: rounds per search session.
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

export const NEW_SESSION_PLACEHOLDER_ID = '__new_session_loading__';

export interface ChatState {
  chatSessions: Record<string, unknown>;
  searchMetadata: Record<string, unknown>;
  filters: Record<string, unknown>;
  newSessionLoading: Record<string, true>;
  verifyCount: number;
  sort: 'general' | 'most-citations' | 'newest';
}

const initialState: ChatState = {
  chatSessions: {},
  searchMetadata: {},
  filters: {},
  newSessionLoading: {},
  verifyCount: 0,
  sort: 'general',
};

export const chatSlice = createSlice({
  name: 'chat',
  initialState,
  reducers: {
    addSearchMetadata(state, action: PayloadAction<{ sessionId: string; is_owner: boolean }>) {
      state.searchMetadata[action.payload.sessionId] = { is_owner: action.payload.is_owner };
    },
    addHistoryMessages(_state, _action: PayloadAction<{ messages: unknown[]; pagination: unknown }>) {},
  },
});

export const chatActions = chatSlice.actions;
export const chatReducer = chatSlice.reducer;
