// Replays a finished review run from the service and feeds it into the review state.
import { useCallback } from 'react';

import { librarySurveyService, searchSurveyService } from '../../../api/services';
import { useAppDispatch } from '../../../store/hooks';
import { captureEvent } from '../../search';
import { fetchSessions, SEARCH_LIST_CATEGORIES } from '../../../entities/session';
import { handleSurveyEvent, isLibrarySurveyPath } from '../surveyStream';
import { useSurveyStreamRun, type SurveyStreamOptions } from './useSurveyStreamRun';

export interface SurveyHistoryParams {
  survey_session_id: string;
  survey_root_id: string;
  posthogEventType?: string;
}

export function useSseSurveyHistory(options: SurveyStreamOptions = {}) {
  const dispatch = useAppDispatch();
  const { run, cancelRequest, reset, isLoading, error, stopped, store } = useSurveyStreamRun(options);

  const sendHistoryRequest = useCallback(
    async ({ survey_session_id, survey_root_id, posthogEventType }: SurveyHistoryParams) => {
      const library = isLibrarySurveyPath();
      const name = posthogEventType ?? (library ? 'libarayToSurveyHistory' : 'surveyHistory');
      const uuid = survey_session_id;
      const pathname = () => window.location.pathname;
      const searchSessionId = () => store.getState().session.search_session_id;
      const service = library ? librarySurveyService : searchSurveyService;
      const steps = {
        key: `${uuid}-history`,
        name,
        sessionId: uuid,
        started: () => {
          void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
          const id = searchSessionId();
          captureEvent(`${name}_started`, { pathname: pathname(), ...(id ? { search_session_id: id } : {}) });
        },
        finished: () => {
          const id = searchSessionId();
          if (id) captureEvent(`${name}_finished`, { search_session_id: id, pathname: pathname() });
        },
      };
      await run(steps, (callbacks) =>
        service.surveyCompletionHistory(
          { survey_session_id, survey_root_id },
          {
            headers: { 'x-billing': 'ai_survey' },
            onEvent: (event) => handleSurveyEvent(dispatch, event, uuid),
            ...callbacks,
          },
        ),
      );
    },
    [dispatch, run, store],
  );

  return { sendHistoryRequest, cancelRequest, reset, isLoading, error, stopped };
}
