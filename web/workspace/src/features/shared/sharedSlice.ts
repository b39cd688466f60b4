// Sharing of a search session.
import { createAsyncThunk, createSlice, type PayloadAction } from '@reduxjs/toolkit';

import { searchService } from '../../api/services';
import { failure, failureOf, type Failure, type RejectFailure } from '../../lib/failure';

export interface ShareResult {
  shareId?: string;
  [member: string]: unknown;
}

export interface SharedState {
  shareResult: ShareResult | null;
  shareLoading: boolean;
  shareError: Failure | null;
  shareType: string;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithShared {
  shared: SharedState;
}

const initialState: SharedState = { shareResult: null, shareLoading: false, shareError: null, shareType: 'search' };

export const searchSession = createAsyncThunk<unknown, { sessionId: string }, RejectFailure>(
  'search/shareSession',
  async ({ sessionId }, { rejectWithValue }) => {
    console.log('[searchService.shareSession] POST /search/completion/shared', { sessionId });
    try {
      return await searchService.shareSession(sessionId);
    } catch (error) {
      return rejectWithValue(failureOf(error, 'shareSessionFailed'));
    }
  },
);

export const sharedSlice = createSlice({
  name: 'shared',
  initialState,
  reducers: {
    clearShareResult(state) {
      state.shareResult = null;
      state.shareLoading = false;
      state.shareError = null;
    },
    setShareResult(state, action: PayloadAction<ShareResult | null>) {
      state.shareResult = action.payload;
    },
    setShareLoading(state, action: PayloadAction<boolean>) {
      state.shareLoading = action.payload;
    },
    setShareType(state, action: PayloadAction<string>) {
      state.shareType = action.payload;
    },
  },
  extraReducers: (builder) => {
    builder
      .addCase(searchSession.pending, (state) => {
        state.shareLoading = true;
        state.shareError = null;
      })
      .addCase(searchSession.fulfilled, (state, action) => {
        state.shareLoading = false;
        state.shareResult =
          typeof action.payload === 'string' ? { shareId: action.payload } : ((action.payload as ShareResult) ?? null);
      })
      .addCase(searchSession.rejected, (state, action) => {
        state.shareLoading = false;
        state.shareError = action.payload ?? failure('shareFailed');
      });
  },
});

export const sharedActions = sharedSlice.actions;
export const sharedReducer = sharedSlice.reducer;
