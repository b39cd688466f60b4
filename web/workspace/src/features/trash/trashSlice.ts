// The library's trash; its screen fills in the state.
import { createSlice } from '@reduxjs/toolkit';

export type TrashState = Record<string, unknown>;

const initialState: TrashState = {};

export const trashSlice = createSlice({
  name: 'trash',
  initialState,
  reducers: {},
});

export const trashActions = trashSlice.actions;
export const trashReducer = trashSlice.reducer;
