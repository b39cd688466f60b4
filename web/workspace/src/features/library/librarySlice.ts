// The remote library; its screens fill in the state.
import { createSlice } from '@reduxjs/toolkit';

export type LibraryState = Record<string, unknown>;

const initialState: LibraryState = {};

export const librarySlice = createSlice({
  name: 'library',
  initialState,
  reducers: {},
});

export const libraryActions = librarySlice.actions;
export const libraryReducer = librarySlice.reducer;
