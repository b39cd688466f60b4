// Published literature reviews, cached per review session.
import { createSlice } from '@reduxjs/toolkit';

export interface SurveyState {
  survey: Record<string, unknown>;
  loading: boolean;
  error: string | null;
  surveyUuid: string | null;
  markdown: Record<string, unknown>;
}

/** The store as this slice's readers see it: the slice under its key. */
export interface WithSurvey {
  survey: SurveyState;
}

const initialState: SurveyState = { survey: {}, loading: false, error: null, surveyUuid: null, markdown: {} };

export const surveySlice = createSlice({
  name: 'survey',
  initialState,
  reducers: {
    clearSurvey(state) {
      state.survey = {};
      state.markdown = {};
    },
  },
});

export const surveyActions = surveySlice.actions;
export const surveyReducer = surveySlice.reducer;
