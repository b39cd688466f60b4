// The open sessions and the session lists of search and library chat.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { searchService, sessionService } from '../../api/services';
import { failure, failureOf, type RejectFailure } from '../../lib/failure';
import type { AppDispatch } from '../../store/hooks';
import { createdId } from '../../utils/createdId';
import { withSessionRefresh } from '../user';

type LoadStatus = 'idle' | 'loading' | 'success' | 'error';

/** A session as the service lists it (the fields read here). */
export interface SessionRecord {
  uuid: string;
  title?: string;
  name?: string;
  category?: string;
  [member: string]: unknown;
}

export interface SessionState {
  chat_session_id: string | null;
  search_session_id: string | null;
  pdf_session_id: string | null;
  shared_session_id: string | null;
  chatSession: SessionRecord[] | null;
  chatStatus: LoadStatus;
  searchSessions: SessionRecord[] | null;
  searchStatus: LoadStatus;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithSession {
  session: SessionState;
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

/** The categories the search screens ask for. */
export const SEARCH_LIST_CATEGORIES = ['search', 'quick_search', 'onboarding', 'survey'];

const SEARCH_LIST_KINDS = ['search', 'quick_search', 'fusion_search', 'survey'];

/** Quick-search lists also cover the sessions the service files as "fusion_search". */
export function expandSearchCategories(category: string[] | undefined): string[] | undefined {
  if (!Array.isArray(category)) return category;
  if (category.includes('quick_search') && !category.includes('fusion_search')) return [...category, 'fusion_search'];
  return category;
}

const messageOf = (error: unknown): string | undefined =>
  error instanceof Error && error.message ? error.message : undefined;

interface LibraryFlag {
  isLibraryChat?: boolean;
}

export const createChat = createAsyncThunk<
  SessionRecord,
  LibraryFlag & { category?: string; title?: string; [member: string]: unknown },
  RejectFailure
>('session/createChat', async ({ isLibraryChat, ...body }, { dispatch, rejectWithValue }) => {
  try {
    // A create the service turns away as unauthorized goes through one refresh of the session, as
    // the screens' loads do: a new token sends it once more, and a refused refresh ends the session.
    const create = () => (isLibraryChat ? sessionService.createChat(body) : sessionService.createSearch(body));
    const record = (await withSessionRefresh(dispatch as AppDispatch, create)) as SessionRecord | null;
    // An answer without the new session's id made nothing that can be opened: the create failed.
    const uuid = createdId(record?.uuid);
    if (!record || !uuid) return rejectWithValue(failure('createSessionFailed'));
    return { ...record, uuid };
  } catch (error) {
    return rejectWithValue(failureOf(error, 'createSessionFailed'));
  }
});

export interface FetchSessionsArg extends LibraryFlag {
  category?: string[];
  page_size?: number;
  [member: string]: unknown;
}

export const fetchSessions = createAsyncThunk<
  { category: string[] | undefined; sessionList: SessionRecord[] },
  FetchSessionsArg,
  { rejectValue: unknown }
>('session/fetchSession', async ({ isLibraryChat, ...arg }, { rejectWithValue }) => {
  try {
    const body = { ...arg, category: expandSearchCategories(arg.category), page_size: arg.page_size ?? 2000 };
    const answer = (await sessionService.fetchSessions(body, isLibraryChat)) as { chat_session_list?: SessionRecord[] };
    return { category: arg.category, sessionList: answer?.chat_session_list ?? [] };
  } catch (error) {
    return rejectWithValue(messageOf(error) ?? error);
  }
});

/**
 * Reads a session list again for a screen that does not show it itself (the list's own view loads
 * through its load state). A 401 goes through the one session refresh, so a refused session ends
 * and is told here too, also while no list is on screen; any other failure is left to the list's
 * state (`searchStatus`).
 */
export async function reloadSessions(dispatch: AppDispatch, arg: FetchSessionsArg): Promise<void> {
  await withSessionRefresh(dispatch, async () => {
    const answer = await dispatch(fetchSessions(arg));
    if (fetchSessions.rejected.match(answer)) throw answer.payload ?? answer.error.message;
    return answer;
  }).catch(() => undefined);
}

export const editSession = createAsyncThunk<
  { sessionId: string; title: string },
  LibraryFlag & { sessionId: string; title: string },
  { rejectValue: unknown }
>('session/editSession', async ({ sessionId, title, isLibraryChat }, { rejectWithValue }) => {
  try {
    const body = { session_id: sessionId, name: title };
    await (isLibraryChat ? sessionService.renameChatSession(body) : sessionService.renameSession(body));
    return { sessionId, title };
  } catch (error) {
    return rejectWithValue(messageOf(error) ?? error);
  }
});

export const deleteSession = createAsyncThunk<string, LibraryFlag & { sessionId: string }, { rejectValue: string }>(
  'session/deleteSession',
  async ({ sessionId, isLibraryChat }, { rejectWithValue }) => {
    try {
      const body = { session_id: sessionId };
      await (isLibraryChat ? sessionService.deleteChatSession(body) : sessionService.deleteSession(body));
      return sessionId;
    } catch (error) {
      return rejectWithValue(messageOf(error) ?? '  ');
    }
  },
);

export const clearAllSessions = createAsyncThunk<
  string[] | undefined,
  LibraryFlag & { category?: string[] },
  { rejectValue: string }
>('session/clearAllSessions', async ({ category, isLibraryChat }, { rejectWithValue }) => {
  try {
    const body = { category: expandSearchCategories(category) };
    await (isLibraryChat ? sessionService.clearAllChatSessions(body) : sessionService.clearAllSessions(body));
    return category;
  } catch (error) {
    return rejectWithValue(messageOf(error) ?? '  ');
  }
});

export const getSessionInfo = createAsyncThunk<unknown, Record<string, unknown>, { rejectValue: unknown }>(
  'session/getSessionInfo',
  async (body, { rejectWithValue }) => {
    try {
      return await searchService.getSessionInfo(body);
    } catch (error) {
      return rejectWithValue(messageOf(error) ?? error);
    }
  },
);

export const sessionThunks = { createChat, fetchSessions, editSession, deleteSession, clearAllSessions, getSessionInfo };

interface ListRequest {
  arg: FetchSessionsArg;
}

const touches = (meta: ListRequest) => {
  const category = Array.isArray(meta.arg.category) ? meta.arg.category : [];
  return {
    search: category.some((c) => SEARCH_LIST_KINDS.includes(c)),
    chat: category.includes('chat'),
  };
};

function putFirst(list: SessionRecord[] | null, record: SessionRecord): SessionRecord[] {
  return [record, ...(list ?? []).filter((item) => item.uuid !== record.uuid)];
}

const rename = (list: SessionRecord[] | null, id: string, name: string) => {
  for (const item of list ?? []) if (item.uuid === id) item.name = name;
};

export const sessionSlice = createSlice({
  name: 'session',
  initialState,
  reducers: {
    setChatSessionId(state, action: PayloadAction<string | null>) {
      state.chat_session_id = action.payload;
    },
    setSearchSessionId(state, action: PayloadAction<string | null>) {
      state.search_session_id = action.payload;
    },
    setPdfSessionId(state, action: PayloadAction<string | null>) {
      state.pdf_session_id = action.payload;
    },
    setSharedSessionId(state, action: PayloadAction<string | null>) {
      state.shared_session_id = action.payload;
    },
    clearChatSessionId(state) {
      state.chat_session_id = null;
    },
    insertSearchSession(state, action: PayloadAction<SessionRecord>) {
      state.searchSessions = putFirst(state.searchSessions, action.payload);
    },
    insertChatSession(state, action: PayloadAction<SessionRecord>) {
      state.chatSession = putFirst(state.chatSession, action.payload);
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(createChat.fulfilled, (state, action) => {
        if (action.meta.arg.category === 'chat') state.chat_session_id = action.payload?.uuid ?? null;
        else if (action.meta.arg.category === 'search') state.search_session_id = action.payload?.uuid ?? null;
      })
      .addCase(fetchSessions.pending, (state, action) => {
        const t = touches(action.meta);
        if (t.search) state.searchStatus = 'loading';
        if (t.chat) state.chatStatus = 'loading';
      })
      .addCase(fetchSessions.fulfilled, (state, action) => {
        const t = touches(action.meta);
        if (t.search) {
          state.searchStatus = 'success';
          state.searchSessions = action.payload.sessionList;
        }
        if (t.chat) {
          state.chatStatus = 'success';
          state.chatSession = action.payload.sessionList;
        }
      })
      .addCase(fetchSessions.rejected, (state, action) => {
        const t = touches(action.meta);
        if (t.search) state.searchStatus = 'error';
        if (t.chat) state.chatStatus = 'error';
      })
      .addCase(deleteSession.fulfilled, (state, action) => {
        console.log('Deleted session ID:', action.payload);
        if (state.searchSessions) state.searchSessions = state.searchSessions.filter((s) => s.uuid !== action.payload);
        if (state.chatSession) state.chatSession = state.chatSession.filter((s) => s.uuid !== action.payload);
      })
      .addCase(editSession.fulfilled, (state, action) => {
        rename(state.searchSessions, action.payload.sessionId, action.payload.title);
        rename(state.chatSession, action.payload.sessionId, action.payload.title);
      })
      // Sign-out empties the slice.
      .addMatcher(
        (action) => action.type === 'user/clearUser',
        () => initialState,
      );
  },
});

export const sessionActions = sessionSlice.actions;
export const sessionReducer = sessionSlice.reducer;
export const { setChatSessionId, setSearchSessionId, clearChatSessionId } = sessionSlice.actions;
