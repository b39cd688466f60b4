// Library collections; the library screens fill in the state.
import { createSlice } from '@reduxjs/toolkit';

export type CollectionState = Record<string, unknown>;

const initialState: CollectionState = {};

export const collectionSlice = createSlice({
  name: 'collection',
  initialState,
  reducers: {},
});

export const collectionActions = collectionSlice.actions;
export const collectionReducer = collectionSlice.reducer;
