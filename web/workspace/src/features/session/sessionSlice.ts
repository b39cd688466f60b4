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

interface WithSessionAndRoute {
  session: SessionState;
  route: { location: { pathname?: string } };
}

export const sessionSelectors = {
  /** The session id the current route shows (chat and search routes). */
  currentSessionId: (state: WithSessionAndRoute): string | null => {
    const pathname = state.route.location.pathname ?? '';
    if (pathname.startsWith('/app/chat') || pathname.startsWith('/chat')) return state.session.chat_session_id;
    if (pathname.startsWith('/app/search')) return state.session.search_session_id;
    return null;
  },
};
