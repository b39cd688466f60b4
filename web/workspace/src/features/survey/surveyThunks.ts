// The review's service calls, for reviews made from a search session and from library items.
import { createAsyncThunk } from '@reduxjs/toolkit';

import { librarySurveyService, searchSurveyService, surveyService } from '../../api';

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : error);

function sideThunks(prefix: string, service: typeof searchSurveyService) {
  return {
    getSessionRuns: createAsyncThunk<unknown, { survey_session_uuid: string }, { rejectValue: unknown }>(
      `${prefix}/getSessionRuns`,
      async (arg, { rejectWithValue }) => {
        try {
          return await service.getSessionRuns(arg);
        } catch (error) {
          return rejectWithValue(messageOf(error));
        }
      },
    ),
    updateSurveyLang: createAsyncThunk<unknown, { survey_session_id: string; last_run_lang: string }, { rejectValue: unknown }>(
      `${prefix}/updateSurveyLang`,
      async (arg, { rejectWithValue }) => {
        try {
          return await service.updateSurveyLang(arg);
        } catch (error) {
          return rejectWithValue(messageOf(error));
        }
      },
    ),
  };
}

const searchSide = sideThunks('survey', searchSurveyService);
const librarySide = sideThunks('librarySurvey', librarySurveyService);

export const getPaperCite = createAsyncThunk('survey/getPaperCite', async (record: Record<string, unknown>) =>
  surveyService.getPaperCite(record),
);

export const sessionBanner = createAsyncThunk<unknown, { session_uuid: string; hide: boolean }, { rejectValue: unknown }>(
  'survey/sessionBanner',
  async (arg, { rejectWithValue }) => {
    try {
      return await surveyService.sessionBanner(arg);
    } catch (error) {
      return rejectWithValue(messageOf(error));
    }
  },
);

export const promote = createAsyncThunk<
  unknown,
  { session_id: string; read_page: boolean; slug?: string },
  { rejectValue: unknown }
>('survey/promote', async (arg, { rejectWithValue }) => {
  try {
    return await surveyService.promote(arg);
  } catch (error) {
    return rejectWithValue(messageOf(error));
  }
});

export const surveyThunks = { ...searchSide, getPaperCite, sessionBanner, promote };
export const librarySurveyThunks = { ...librarySide };

/** The two sides' calls, chosen by whether the page is a library review. */
export const surveyThunksFor = (library: boolean) => (library ? librarySurveyThunks : surveyThunks);
