// Quick-read views of a paper; the reader fills in the state.
import { createSlice } from '@reduxjs/toolkit';

export type QuickReadState = Record<string, unknown>;

const initialState: QuickReadState = {};

export const quickReadSlice = createSlice({
  name: 'quickRead',
  initialState,
  reducers: {},
});

export const quickReadActions = quickReadSlice.actions;
export const quickReadReducer = quickReadSlice.reducer;
