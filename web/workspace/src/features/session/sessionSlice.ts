// The open sessions and the session lists of search and library chat.
import { createSlice } from '@reduxjs/toolkit';

type LoadStatus = 'idle' | 'loading' | 'success' | 'error';

export interface SessionState {
  chat_session_id: string | null;
  search_session_id: string | null;
  pdf_session_id: string | null;
  shared_session_id: string | null;
  chatSession: unknown[] | null;
  chatStatus: LoadStatus;
  searchSessions: unknown[] | null;
  searchStatus: LoadStatus;
}

const initialState: SessionState = {
  chat_session_id: null,
  search_session_id: null,
  pdf_session_id: null,
  shared_session_id: null,
  chatSession: null,
  chatStatus: 'idle',
  searchSessions: null,
  searchStatus: 'idle',
};

export const sessionSlice = createSlice({
  name: 'session',
  initialState,
  reducers: {},
});

export const sessionActions = sessionSlice.actions;
export const sessionReducer = sessionSlice.reducer;
