// The remote library beside the item table: the user's libraries, and the reader's comments
// (annotations), inks and note of each item, kept by item id as the service last answered them.
// Its thunk group also holds the reading-status update and the indexed-paper count.
import { createAsyncThunk, createSlice } from '@reduxjs/toolkit';

import { libraryService } from '../../api';
import { getIndexCount } from '../../entities/localLibrary';
import { serviceThunk } from '../../lib/failure';

type Rec = Record<string, unknown>;

export interface LibraryState {
  libraries: Rec[] | null;
  /** Annotations by item id. */
  comments: Record<string, Rec[]>;
  /** Inks by item id. */
  inks: Record<string, Rec[]>;
  /** The note of each item, by item id. */
  notes: Record<string, unknown>;
  indexedCount: number | null;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithLibrary {
  library: LibraryState;
}

const initialState: LibraryState = { libraries: null, comments: {}, inks: {}, notes: {}, indexedCount: null };

const listOf = (answer: unknown): Rec[] => {
  const list = Array.isArray(answer) ? answer : (answer as { items?: unknown; list?: unknown } | null)?.items ?? (answer as { list?: unknown } | null)?.list;
  return Array.isArray(list) ? (list as Rec[]) : [];
};

export const getLibraries = serviceThunk<Rec | undefined, unknown>('library/getLibraries', 'listLibrariesFailed', (params) =>
  libraryService.getLibraries(params as never),
);

export const getPDFComments = serviceThunk<string, unknown>('library/getPDFComments', 'loadAnnotationsFailed', (itemId) =>
  libraryService.getPDFComments(itemId),
);
export const postPDFComment = serviceThunk<Rec & { itemId: string; annotationID?: string }, Rec>(
  'library/postPDFComment',
  'saveAnnotationFailed',
  (record) => libraryService.postPDFComment(record),
);
export const deletePDFComment = serviceThunk<{ itemId: string; annotationId: string }>('library/deletePDFComment', 'deleteAnnotationFailed', ({ itemId, annotationId }) =>
  libraryService.deletePDFComment(itemId, annotationId),
);

export const getPDFInks = serviceThunk<string, unknown>('library/getPDFInks', 'loadInksFailed', (itemId) => libraryService.getPDFInks(itemId));
export const postPDFInk = serviceThunk<Rec & { itemId: string; inkId?: string }, Rec>('library/postPDFInk', 'saveInkFailed', (record) =>
  libraryService.postPDFInk(record),
);
export const deletePDFInk = serviceThunk<{ itemId: string; inkId: string }>('library/deletePDFInk', 'deleteInkFailed', ({ itemId, inkId }) =>
  libraryService.deletePDFInk(itemId, inkId),
);

export const getPDFNote = serviceThunk<string, unknown>('library/getPDFNote', 'loadNoteFailed', (itemId) => libraryService.getPDFNote(itemId));
export const postPDFNote = serviceThunk<{ itemId: string; note: unknown }, unknown>('library/postPDFNote', 'saveNoteFailed', ({ itemId, note }) =>
  libraryService.postPDFNote(itemId, note),
);

export const batchUpdateStatus = serviceThunk<Rec, unknown>('library/batchUpdateStatus', 'updateStatusFailed', (record) =>
  libraryService.batchUpdateStatus(record),
);

const idOf = (row: Rec) => String(row.id ?? row.annotationID ?? row.inkId ?? '');

export const librarySlice = createSlice({
  name: 'library',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(getLibraries.fulfilled, (state, action) => {
        state.libraries = listOf(action.payload);
      })
      .addCase(getPDFComments.fulfilled, (state, action) => {
        state.comments[action.meta.arg] = listOf(action.payload);
      })
      .addCase(postPDFComment.fulfilled, (state, action) => {
        const { itemId } = action.meta.arg;
        const saved = action.payload;
        if (!saved || typeof saved !== 'object') return;
        const list = state.comments[itemId] ?? [];
        const at = list.findIndex((row) => idOf(row) === idOf(saved));
        state.comments[itemId] = at >= 0 ? list.map((row, i) => (i === at ? saved : row)) : [...list, saved];
      })
      .addCase(deletePDFComment.fulfilled, (state, action) => {
        const { itemId, annotationId } = action.meta.arg;
        state.comments[itemId] = (state.comments[itemId] ?? []).filter((row) => idOf(row) !== annotationId);
      })
      .addCase(getPDFInks.fulfilled, (state, action) => {
        state.inks[action.meta.arg] = listOf(action.payload);
      })
      .addCase(postPDFInk.fulfilled, (state, action) => {
        const { itemId } = action.meta.arg;
        const saved = action.payload;
        if (!saved || typeof saved !== 'object') return;
        const list = state.inks[itemId] ?? [];
        const at = list.findIndex((row) => idOf(row) === idOf(saved));
        state.inks[itemId] = at >= 0 ? list.map((row, i) => (i === at ? saved : row)) : [...list, saved];
      })
      .addCase(deletePDFInk.fulfilled, (state, action) => {
        const { itemId, inkId } = action.meta.arg;
        state.inks[itemId] = (state.inks[itemId] ?? []).filter((row) => idOf(row) !== inkId);
      })
      .addCase(getPDFNote.fulfilled, (state, action) => {
        state.notes[action.meta.arg] = (action.payload as { note?: unknown } | null)?.note ?? null;
      })
      .addCase(postPDFNote.fulfilled, (state, action) => {
        state.notes[action.meta.arg.itemId] = action.meta.arg.note;
      })
      .addCase(getIndexCount.fulfilled, (state, action) => {
        state.indexedCount = typeof action.payload?.indexed_count === 'number' ? action.payload.indexed_count : null;
      });
  },
});

export const libraryReducer = librarySlice.reducer;

export { getIndexCount };
