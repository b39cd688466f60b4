// Recommended-paper preferences.
import { createSlice } from '@reduxjs/toolkit';

export interface AiFeedsState {
  originalSourceList: unknown[];
  sourceList: Record<string, unknown>;
  allSubjects: unknown[];
  userConfig: unknown;
  isUserConfigLoaded: boolean;
  currentSort: string;
  presetTags: unknown[];
  isPresetTagsLoaded: boolean;
}

const initialState: AiFeedsState = {
  originalSourceList: [],
  sourceList: {},
  allSubjects: [],
  userConfig: null,
  isUserConfigLoaded: false,
  currentSort: 'trends',
  presetTags: [],
  isPresetTagsLoaded: false,
};

export const aiFeedsSlice = createSlice({
  name: 'aiFeeds',
  initialState,
  reducers: {},
});

export const aiFeedsActions = aiFeedsSlice.actions;
export const aiFeedsReducer = aiFeedsSlice.reducer;
