// Library chat rounds, a sibling of the search event tree.
import { createSlice } from '@reduxjs/toolkit';

export interface LibraryChatState {
  chatSessions: Record<string, unknown>;
  modesX: { normal: Record<string, string>; noSession: Record<string, string> };
}

const initialState: LibraryChatState = { chatSessions: {}, modesX: { normal: {}, noSession: {} } };

export const libraryChatSlice = createSlice({
  name: 'libraryChat',
  initialState,
  reducers: {},
});

export const libraryChatActions = libraryChatSlice.actions;
export const libraryChatReducer = libraryChatSlice.reducer;
