// Quick search: answers per session, the chosen search kind and the result layout.
import { createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { STORAGE_KEYS, StorageTTL } from '../../lib/storage';

export interface QuickSearchState {
  searchSession: Record<string, unknown> | null;
  searchCategory: string | null;
  searchLayout: string;
  selectedSearchResults: unknown[];
  onboardingList: unknown[];
  quickExamplesList: unknown[];
}

export const createQuickSearchInitialState = (): QuickSearchState => ({
  searchSession: null,
  searchCategory: StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY),
  searchLayout: StorageTTL.get<string>(STORAGE_KEYS.SEARCH_LAYOUT) ?? 'list',
  selectedSearchResults: [],
  onboardingList: [],
  quickExamplesList: [],
});

export const quickSearchSlice = createSlice({
  name: 'quickSearch',
  initialState: createQuickSearchInitialState,
  reducers: {
    setSearchCategory(state, action: PayloadAction<string | null>) {
      state.searchCategory = action.payload;
    },
  },
});

export const quickSearchActions = quickSearchSlice.actions;
export const quickSearchReducer = quickSearchSlice.reducer;
