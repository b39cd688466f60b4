// The last knowledge-document chunk fetched for the reader.
import { createSlice } from '@reduxjs/toolkit';

export interface KDocsState {
  documentChunks: unknown;
  documentChunksLoading: boolean;
  documentChunksError: string | null;
}

const initialState: KDocsState = { documentChunks: null, documentChunksLoading: false, documentChunksError: null };

export const kDocsSlice = createSlice({
  name: 'kdocs',
  initialState,
  reducers: {},
});

export const kDocsActions = kDocsSlice.actions;
export const kDocsReducer = kDocsSlice.reducer;
