// The last knowledge-document chunk fetched for the reader.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { kDocsService } from '../../api/services';
import { failure, failureOf, type Failure, type RejectFailure } from '../../lib/failure';

export interface KDocsState {
  documentChunks: unknown;
  documentChunksLoading: boolean;
  documentChunksError: Failure | null;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithKDocs {
  kDocs: KDocsState;
}

const initialState: KDocsState = { documentChunks: null, documentChunksLoading: false, documentChunksError: null };

export interface ChunkAnswer {
  chunk?: { chunk_text?: string; [key: string]: unknown } | null;
  item?: { id?: string; [key: string]: unknown } | null;
}

export const fetchKnowledgeDocumentChunks = createAsyncThunk<ChunkAnswer, string, RejectFailure>(
  'knowledgeDocuments/fetchChunks',
  async (chunkId, { rejectWithValue }) => {
    try {
      return ((await kDocsService.getDocumentChunks(chunkId)) ?? {}) as ChunkAnswer;
    } catch (error) {
      return rejectWithValue(failureOf(error, 'knowledgeChunksFailed'));
    }
  },
);

export const kDocsSlice = createSlice({
  name: 'kdocs',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(fetchKnowledgeDocumentChunks.pending, (state) => {
        state.documentChunksLoading = true;
        state.documentChunksError = null;
      })
      .addCase(fetchKnowledgeDocumentChunks.fulfilled, (state, action) => {
        state.documentChunksLoading = false;
        state.documentChunks = action.payload.chunk ?? null;
      })
      .addCase(fetchKnowledgeDocumentChunks.rejected, (state, action) => {
        state.documentChunksLoading = false;
        state.documentChunksError = action.payload ?? failure('documentChunksFailed');
      });
  },
});

export const kDocsReducer = kDocsSlice.reducer;
