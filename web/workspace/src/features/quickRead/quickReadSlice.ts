// Quick-read views of a paper: its read page (opened or looked up), and the papers it cites and
// that cite it, as the service last answered them for the paper shown.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { quickReadService } from '../../api';
import { serviceThunk, type Failure } from '../../lib/failure';

type Rec = Record<string, unknown>;

export interface QuickReadState {
  page: Rec | null;
  references: Rec[];
  citedBy: Rec[];
  loading: boolean;
  error: Failure | null;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithQuickRead {
  quickRead: QuickReadState;
}

const initialState: QuickReadState = { page: null, references: [], citedBy: [], loading: false, error: null };

export const createQuickReadPage = serviceThunk<Rec, Rec>('quickRead/createQuickReadPage', 'openQuickReadFailed', (record) =>
  quickReadService.createQuickReadPage(record),
);
export const getQuickReadPageInfo = serviceThunk<Rec, Rec>('quickRead/getQuickReadPageInfo', 'loadQuickReadFailed', (record) =>
  quickReadService.getQuickReadPageInfo(record),
);
export const fetchQuickReadPaperReferences = serviceThunk<Rec, unknown>('quickRead/fetchQuickReadPaperReferences', 'referencesFailed', (record) =>
  quickReadService.fetchQuickReadPaperReferences(record),
);
export const fetchQuickReadPaperCitedBy = serviceThunk<Rec, unknown>('quickRead/fetchQuickReadPaperCitedBy', 'citedByFailed', (record) =>
  quickReadService.fetchQuickReadPaperCitedBy(record),
);

const listOf = (answer: unknown): Rec[] => {
  const list = Array.isArray(answer) ? answer : ((answer as { list?: unknown; items?: unknown } | null)?.list ?? (answer as { items?: unknown } | null)?.items);
  return Array.isArray(list) ? (list as Rec[]) : [];
};

export const quickReadSlice = createSlice({
  name: 'quickRead',
  initialState,
  reducers: {
    clear: () => initialState,
  },
  extraReducers: (builder) => {
    for (const thunk of [createQuickReadPage, getQuickReadPageInfo]) {
      builder
        .addCase(thunk.pending, (state) => {
          state.loading = true;
          state.error = null;
        })
        .addCase(thunk.fulfilled, (state, action) => {
          state.loading = false;
          state.page = action.payload && typeof action.payload === 'object' ? action.payload : null;
        })
        .addCase(thunk.rejected, (state, action) => {
          state.loading = false;
          state.error = action.payload ?? null;
        });
    }
    builder
      .addCase(fetchQuickReadPaperReferences.fulfilled, (state, action) => {
        state.references = listOf(action.payload);
      })
      .addCase(fetchQuickReadPaperCitedBy.fulfilled, (state, action) => {
        state.citedBy = listOf(action.payload);
      });
  },
});

export const quickReadReducer = quickReadSlice.reducer;
