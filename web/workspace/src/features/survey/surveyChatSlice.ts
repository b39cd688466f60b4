// Literature review rounds.
import { createSlice } from '@reduxjs/toolkit';

export interface SurveyChatState {
  surveySessions: Record<string, unknown>;
  currentSurveySessionId: string | null;
}

const initialState: SurveyChatState = { surveySessions: {}, currentSurveySessionId: null };

export const surveyChatSlice = createSlice({
  name: 'surveyChat',
  initialState,
  reducers: {},
});

export const surveyChatActions = surveyChatSlice.actions;
export const surveyChatReducer = surveyChatSlice.reducer;
