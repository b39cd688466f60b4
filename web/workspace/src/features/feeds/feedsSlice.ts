// Paper feeds: sources and interests.
import { createSlice } from '@reduxjs/toolkit';

export interface FeedsState {
  categoryTree: unknown;
  loading: boolean;
  selectedSourceIds: unknown[];
  interests: string[];
  subscriptions: unknown[];
  verifyInfo: unknown;
  sourceMap: unknown;
  filters: Record<string, unknown>;
}

const initialState: FeedsState = {
  categoryTree: null,
  loading: false,
  selectedSourceIds: [],
  interests: [],
  subscriptions: [],
  verifyInfo: null,
  sourceMap: null,
  filters: {},
};

export const feedsSlice = createSlice({
  name: 'feeds',
  initialState,
  reducers: {},
});

export const feedsActions = feedsSlice.actions;
export const feedsReducer = feedsSlice.reducer;
