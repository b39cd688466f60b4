// Replays a finished review run from the service and feeds it into the review state.
import { useCallback, useRef, useState } from 'react';
import { useStore } from 'react-redux';

import { httpClient } from '../../../api/httpClient';
import { librarySurveyService, searchSurveyService } from '../../../api/services';
import type { RootState } from '../../../store/createAppStore';
import { useAppDispatch } from '../../../store/hooks';
import { captureEvent } from '../../search/analytics';
import { fetchSessions, SEARCH_LIST_CATEGORIES } from '../../session/sessionSlice';
import { captureSurveyError, handleSurveyPayload, isAbortFailure, isLibrarySurveyPath } from '../surveyStream';
import type { SurveyStreamOptions } from './useSseSurvey';

export interface SurveyHistoryParams {
  survey_session_id: string;
  survey_root_id: string;
  posthogEventType?: string;
}

export function useSseSurveyHistory(options: SurveyStreamOptions = {}) {
  const dispatch = useAppDispatch();
  const store = useStore<RootState>();
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<Error | null>(null);
  const controllerRef = useRef<AbortController | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const sendHistoryRequest = useCallback(
    async ({ survey_session_id, survey_root_id, posthogEventType }: SurveyHistoryParams) => {
      setIsLoading(true);
      setError(null);
      const library = isLibrarySurveyPath();
      const name = posthogEventType ?? (library ? 'libarayToSurveyHistory' : 'surveyHistory');
      const uuid = survey_session_id;
      const key = `${uuid}-history`;
      httpClient.cancelRequest(key);
      const controller = httpClient.createAbortController(key);
      controllerRef.current = controller;
      const mine = () => controllerRef.current === controller;
      const pathname = () => window.location.pathname;
      const searchSessionId = () => store.getState().session.search_session_id;
      const service = library ? librarySurveyService : searchSurveyService;
      try {
        const outcome = await service.surveyCompletionHistory(
          { survey_session_id, survey_root_id },
          {
            headers: { 'x-billing': 'ai_survey' },
            signal: controller.signal,
            onMessage: (payload) => handleSurveyPayload(dispatch, payload, uuid),
            onStart: () => {
              void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
              const id = searchSessionId();
              captureEvent(`${name}_started`, { pathname: pathname(), ...(id ? { search_session_id: id } : {}) });
              optionsRef.current.onStreamStart?.();
            },
            onEnd: () => {
              if (mine()) setIsLoading(false);
              const id = searchSessionId();
              if (id) captureEvent(`${name}_finished`, { search_session_id: id, pathname: pathname() });
              captureSurveyError(name, store.getState());
              optionsRef.current.onStreamEnd?.();
            },
            onError: (failure) => {
              if (isAbortFailure(failure)) {
                console.log('SSE connection was aborted');
                return;
              }
              console.error('SSE error:', failure);
              if (mine()) {
                setError(failure ?? new Error('SSE connection error'));
                setIsLoading(false);
              }
            },
          },
        );
        if (outcome.outcome !== 'aborted' && !outcome.doneReceived && mine()) setIsLoading(false);
      } catch (failure) {
        setIsLoading(false);
        throw failure;
      }
    },
    [dispatch, store],
  );

  const cancelRequest = useCallback(() => {
    controllerRef.current?.abort();
    controllerRef.current = null;
    setIsLoading(false);
  }, []);

  return { sendHistoryRequest, cancelRequest, isLoading, error };
}
