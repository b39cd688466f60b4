// Literature reviews over library papers.
import { createSlice } from '@reduxjs/toolkit';

export interface LibrarySurveyState {
  librarySurveySessions: unknown[];
  librarySurveyStatus: 'loading' | 'success' | 'error';
}

const initialState: LibrarySurveyState = { librarySurveySessions: [], librarySurveyStatus: 'loading' };

export const librarySurveySlice = createSlice({
  name: 'librarySurvey',
  initialState,
  reducers: {},
});

export const librarySurveyActions = librarySurveySlice.actions;
export const librarySurveyReducer = librarySurveySlice.reducer;
