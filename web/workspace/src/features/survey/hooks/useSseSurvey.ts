// Starts a review run (preview or full) and feeds its stream into the review state.
import { useCallback, useRef, useState } from 'react';
import { useStore } from 'react-redux';

import { httpClient } from '../../../api/httpClient';
import { librarySurveyService, searchSurveyService } from '../../../api/services';
import type { RootState } from '../../../store/createAppStore';
import { useAppDispatch } from '../../../store/hooks';
import { captureEvent } from '../../search/analytics';
import { fetchSessions, SEARCH_LIST_CATEGORIES } from '../../session/sessionSlice';
import {
  captureSurveyError,
  handleSurveyPayload,
  isAbortFailure,
  isLibrarySurveyPath,
  storedLibraryItemIds,
} from '../surveyStream';
import { librarySurveyThunks } from '../surveyThunks';

export interface SurveyRunParams {
  survey_session_id: string;
  taxonomy_only?: boolean;
  top_n?: number;
  item_ids?: unknown[];
  lang?: string;
  collection_id?: string;
  survey_root_id?: string | null;
  posthogEventType?: string;
  [member: string]: unknown;
}

export interface SurveyStreamOptions {
  onStreamStart?: () => void;
  onStreamEnd?: () => void;
}

/** The request body: the parameters less the analytics name, and less `top_n` when it is not a number. */
export function surveyRunBody(params: SurveyRunParams, library: boolean): Record<string, unknown> {
  const { posthogEventType: _name, ...body } = params;
  if (library) {
    const stored = storedLibraryItemIds();
    if (stored) body.item_ids = stored;
  }
  if (body.top_n !== undefined && !Number.isFinite(body.top_n)) delete body.top_n;
  return body;
}

export function useSseSurvey(options: SurveyStreamOptions = {}) {
  const dispatch = useAppDispatch();
  const store = useStore<RootState>();
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<Error | null>(null);
  const controllerRef = useRef<AbortController | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const sendRequest = useCallback(
    async (params?: SurveyRunParams) => {
      if (!params) return;
      setIsLoading(true);
      setError(null);
      const library = isLibrarySurveyPath();
      const name = params.posthogEventType ?? (library ? 'libarayToSurvey' : 'survey');
      const sessionId = params.survey_session_id;
      const key = `${sessionId}-graph-${params.taxonomy_only ? 'preview' : 'full'}`;
      httpClient.cancelRequest(key);
      const controller = httpClient.createAbortController(key);
      controllerRef.current = controller;
      const mine = () => controllerRef.current === controller;
      const pathname = () => window.location.pathname;
      const searchSessionId = () => store.getState().session.search_session_id;
      const service = library ? librarySurveyService : searchSurveyService;

      const outcome = await service.surveyCompletion(surveyRunBody(params, library), {
        headers: { 'x-billing': 'ai_survey' },
        signal: controller.signal,
        onMessage: (payload) => handleSurveyPayload(dispatch, payload),
        onStart: () => {
          if (library) {
            void dispatch(librarySurveyThunks.getSessionRuns({ survey_session_uuid: sessionId }));
            captureEvent(`${name}_started`, { pathname: pathname(), survey_session_uuid: sessionId });
          } else {
            void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
            captureEvent(`${name}_started`, { pathname: pathname(), search_session_id: searchSessionId() });
          }
          optionsRef.current.onStreamStart?.();
        },
        onEnd: () => {
          if (mine()) setIsLoading(false);
          if (library && sessionId) captureEvent(`${name}_finished`, { survey_session_uuid: sessionId, pathname: pathname() });
          else if (!library && searchSessionId())
            captureEvent(`${name}_finished`, { search_session_id: searchSessionId(), pathname: pathname() });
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
      });
      // Over without its done notice: nothing more will come, so the run no longer counts as loading.
      if (outcome.outcome !== 'aborted' && !outcome.doneReceived && mine()) setIsLoading(false);
    },
    [dispatch, store],
  );

  const cancelRequest = useCallback(() => {
    controllerRef.current?.abort();
    controllerRef.current = null;
    setIsLoading(false);
  }, []);

  return { sendRequest, cancelRequest, isLoading, error };
}
