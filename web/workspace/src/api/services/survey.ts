// Literature reviews: inside a search session, over library papers, and published reviews.
import { httpClient, type QueryParams, type StreamOptions } from '../httpClient';
import { enc, type Rec } from './pathParam';

interface SurveyPaths {
  completion: string;
  history: string;
  runs: string;
  lang: string;
}

function surveyOperations(paths: SurveyPaths) {
  return {
    surveyCompletion: (record: Rec, options?: StreamOptions) => httpClient.sse(paths.completion, record, options),
    surveyCompletionHistory: (record: Rec, options?: StreamOptions) => httpClient.sse(paths.history, record, options),
    getSessionRuns: (record: { survey_session_uuid: string }) =>
      httpClient.get(`${paths.runs}/${enc(record.survey_session_uuid)}`),
    updateSurveyLang: (record: Rec) => httpClient.post(paths.lang, record),
  };
}

export const searchSurveyService = surveyOperations({
  completion: 'search/survey/v2',
  history: 'search/survey/v2/refresh',
  runs: 'search/runs',
  lang: 'search/sessions/survey/lang',
});

export const librarySurveyService = surveyOperations({
  completion: 'kb/survey/v2/library',
  history: 'kb/survey/v2/refresh',
  runs: 'kb/library/runs',
  lang: 'kb/chat/sessions/survey/lang',
});

export const surveyService = {
  surveyCompletion: (record: Rec) => httpClient.post('search/survey', record),
  surveyList: (params?: QueryParams) => httpClient.get('search/seo/content', params),
  seoContent: (slug: string, language?: string) =>
    httpClient.get(`search/seo/content/${enc(slug)}${language ? `/${enc(language)}` : ''}`),
  sessionSurveyUuid: (sessionId: string) => httpClient.get(`search/sessions/${enc(sessionId)}`),
  promote: (record: Rec) => httpClient.post('search/internal/session/promote', record),
  getPaperCite: (record: Rec) => httpClient.post('search/paper/cite', record),
  sessionBanner: (record: Rec) => httpClient.post('search/sessions/banner', record),
};
