// Literature reviews over library papers: the sidebar's list of library review sessions.
import { createSlice } from '@reduxjs/toolkit';

import { deleteSession, editSession, fetchSessions, type SessionRecord } from '../../entities/session';
import { librarySurveyThunks } from './surveyThunks';

export interface LibrarySurveyState {
  librarySurveySessions: SessionRecord[];
  librarySurveyStatus: 'loading' | 'success' | 'error';
  /** The sidebar list's own load, apart from the review page's run loads above. */
  listStatus: 'idle' | 'loading' | 'success' | 'error';
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithLibrarySurvey {
  librarySurvey: LibrarySurveyState;
}

const initialState: LibrarySurveyState = { librarySurveySessions: [], librarySurveyStatus: 'loading', listStatus: 'idle' };

/** Only the library's review list touches this slice, never the search lists. */
const isLibrarySurveyList = (arg: { isLibraryChat?: boolean; category?: string[] }) =>
  !!arg.isLibraryChat && Array.isArray(arg.category) && arg.category.includes('survey');

export const librarySurveySlice = createSlice({
  name: 'librarySurvey',
  initialState,
  reducers: {},
  extraReducers: (builder) => {
    builder
      .addCase(librarySurveyThunks.getSessionRuns.pending, (state) => {
        state.librarySurveyStatus = 'loading';
      })
      .addCase(librarySurveyThunks.getSessionRuns.fulfilled, (state) => {
        state.librarySurveyStatus = 'success';
      })
      .addCase(librarySurveyThunks.getSessionRuns.rejected, (state) => {
        state.librarySurveyStatus = 'error';
      })
      .addCase(fetchSessions.pending, (state, action) => {
        if (!isLibrarySurveyList(action.meta.arg)) return;
        state.librarySurveyStatus = 'loading';
        state.listStatus = 'loading';
      })
      .addCase(fetchSessions.fulfilled, (state, action) => {
        if (!isLibrarySurveyList(action.meta.arg)) return;
        state.librarySurveySessions = action.payload.sessionList;
        state.librarySurveyStatus = 'success';
        state.listStatus = 'success';
      })
      .addCase(fetchSessions.rejected, (state, action) => {
        if (!isLibrarySurveyList(action.meta.arg)) return;
        state.librarySurveyStatus = 'error';
        state.listStatus = 'error';
      })
      // The row menu's rename and delete act on library sessions; the list follows at once.
      .addCase(editSession.fulfilled, (state, action) => {
        if (!action.meta.arg.isLibraryChat) return;
        for (const session of state.librarySurveySessions) {
          if (session.uuid === action.payload.sessionId) session.name = action.payload.title;
        }
      })
      .addCase(deleteSession.fulfilled, (state, action) => {
        if (!action.meta.arg.isLibraryChat) return;
        state.librarySurveySessions = state.librarySurveySessions.filter((session) => session.uuid !== action.payload);
      });
  },
});

export const librarySurveyReducer = librarySurveySlice.reducer;
