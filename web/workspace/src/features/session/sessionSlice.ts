// The open sessions and the session lists of search and library chat.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { sessionService } from '../../api';
import { base62ToUuid, isUUID } from '../../utils/sessionId';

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
  reducers: {
    setSearchSessionId(state, action: PayloadAction<string | null>) {
      state.search_session_id = action.payload;
    },
    setChatSessionId(state, action: PayloadAction<string | null>) {
      state.chat_session_id = action.payload;
    },
    clearChatSessionId(state) {
      state.chat_session_id = null;
    },
  },
  extraReducers: (builder) => {
    const isSearch = (category: string[]) => category.some((c) => SEARCH_LIST_CATEGORIES.includes(c));
    const isChat = (category: string[]) => category.includes('chat');
    builder
      .addCase(fetchSessions.pending, (state, action) => {
        if (isSearch(action.meta.arg.category)) state.searchStatus = 'loading';
        if (isChat(action.meta.arg.category)) state.chatStatus = 'loading';
      })
      .addCase(fetchSessions.fulfilled, (state, action) => {
        const { category, sessionList } = action.payload;
        if (isSearch(category)) {
          state.searchStatus = 'success';
          state.searchSessions = sessionList;
        }
        if (isChat(category)) {
          state.chatStatus = 'success';
          state.chatSession = sessionList;
        }
      })
      .addCase(fetchSessions.rejected, (state, action) => {
        if (isSearch(action.meta.arg.category)) state.searchStatus = 'error';
        if (isChat(action.meta.arg.category)) state.chatStatus = 'error';
      });
  },
});

const SEARCH_LIST_CATEGORIES = ['search', 'quick_search', 'fusion_search', 'survey'];

export interface FetchSessionsArgs {
  team_id: string;
  category: string[];
  isLibraryChat?: boolean;
  page_size?: number;
}

const expandSearchCategories = (category: string[]) =>
  category.includes('quick_search') && !category.includes('fusion_search') ? [...category, 'fusion_search'] : category;

export const fetchSessions = createAsyncThunk('session/fetchSession', async (args: FetchSessionsArgs) => {
  const { isLibraryChat = false, page_size, ...record } = args;
  const body = { ...record, category: expandSearchCategories(args.category), page_size: page_size ?? 2000 };
  const answer = (await sessionService.fetchSessions(body, isLibraryChat)) as { chat_session_list?: unknown[] } | null;
  return { category: args.category, sessionList: answer?.chat_session_list ?? [] };
});

export const { setSearchSessionId, setChatSessionId, clearChatSessionId } = sessionSlice.actions;

export const sessionActions = sessionSlice.actions;
export const sessionReducer = sessionSlice.reducer;

const ZERO_UUID = '00000000-0000-0000-0000-000000000000';
type WithSession = { session: SessionState; route: { location: { pathname?: string } } };

export const sessionSelectors = {
  currentSessionId: (state: WithSession): string | null => {
    const pathname = state.route.location.pathname ?? '';
    const { session } = state;
    if (pathname.startsWith('/app/chat') || pathname.startsWith('/app/scholar-qa/')) return session.chat_session_id;
    if (pathname.startsWith('/app/search')) {
      const id = session.search_session_id;
      if (!id || id === ZERO_UUID) return ZERO_UUID;
      if (isUUID(id)) return id;
      try {
        return base62ToUuid(id);
      } catch {
        return ZERO_UUID;
      }
    }
    return session.search_session_id;
  },
};
