// Sharing of a search session.
import { createSlice } from '@reduxjs/toolkit';

export interface SharedState {
  shareResult: unknown;
  shareLoading: boolean;
  shareError: string | null;
  shareType: string;
}

const initialState: SharedState = { shareResult: null, shareLoading: false, shareError: null, shareType: 'search' };

export const sharedSlice = createSlice({
  name: 'shared',
  initialState,
  reducers: {},
});

export const sharedActions = sharedSlice.actions;
export const sharedReducer = sharedSlice.reducer;
