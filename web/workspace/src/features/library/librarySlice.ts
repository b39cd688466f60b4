// The remote library; its screens fill in the state. The library thunk group holds the
// indexed-paper count that the library chat and the Q&A pages ask for.
import { createSlice } from '@reduxjs/toolkit';

import { getIndexCount } from '../collection/collectionSlice';

export type LibraryState = Record<string, unknown>;

const initialState: LibraryState = {};

export const librarySlice = createSlice({
  name: 'library',
  initialState,
  reducers: {},
});

export const libraryActions = librarySlice.actions;
export const libraryReducer = librarySlice.reducer;

export { getIndexCount };
export const libraryThunks = { getIndexCount };
