// Scholar question answering: sessions, rounds and their titles.
import { createSlice } from '@reduxjs/toolkit';

export interface ScholarChatState {
  currentSessionId: string | null;
  creatingSession: boolean;
  sessionTitles: Record<string, string>;
  roundTitleStacks: Record<string, string[]>;
  roundTitles: Record<string, Record<string, string>>;
  scholarSessions: Record<string, unknown>;
  roundDoneEvents: Record<string, Record<string, unknown>>;
  latestMessage: unknown;
  latestMessageTs: number;
}

const initialState: ScholarChatState = {
  currentSessionId: null,
  creatingSession: false,
  sessionTitles: {},
  roundTitleStacks: {},
  roundTitles: {},
  scholarSessions: {},
  roundDoneEvents: {},
  latestMessage: null,
  latestMessageTs: 0,
};

export const scholarChatSlice = createSlice({
  name: 'scholarChat',
  initialState,
  reducers: {},
});

export const scholarChatActions = scholarChatSlice.actions;
export const scholarChatReducer = scholarChatSlice.reducer;
