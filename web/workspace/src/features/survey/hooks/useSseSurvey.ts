// Starts a review run (preview or full) and feeds its stream into the review state.
import { useCallback } from 'react';

import { librarySurveyService, searchSurveyService } from '../../../api/services';
import { useAppDispatch } from '../../../store/hooks';
import { captureEvent } from '../../search';
import { fetchSessions, libraryHandOverActions, SEARCH_LIST_CATEGORIES } from '../../../entities/session';
import { handleSurveyEvent, isLibrarySurveyPath, storedLibraryItemIds } from '../surveyStream';
import { librarySurveyThunks } from '../surveyThunks';
import { useSurveyStreamRun, type SurveyStreamOptions } from './useSurveyStreamRun';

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
  const { run, cancelRequest, reset, isLoading, error, stopped, store } = useSurveyStreamRun(options);

  const sendRequest = useCallback(
    async (params?: SurveyRunParams) => {
      if (!params) return;
      const library = isLibrarySurveyPath();
      const name = params.posthogEventType ?? (library ? 'libarayToSurvey' : 'survey');
      const sessionId = params.survey_session_id;
      const pathname = () => window.location.pathname;
      const searchSessionId = () => store.getState().session.search_session_id;
      const service = library ? librarySurveyService : searchSurveyService;
      const steps = {
        key: `${sessionId}-graph-${params.taxonomy_only ? 'preview' : 'full'}`,
        name,
        sessionId,
        started: () => {
          if (library) {
            void dispatch(librarySurveyThunks.getSessionRuns({ survey_session_uuid: sessionId }));
            captureEvent(`${name}_started`, { pathname: pathname(), survey_session_uuid: sessionId });
          } else {
            void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
            captureEvent(`${name}_started`, { pathname: pathname(), search_session_id: searchSessionId() });
          }
        },
        finished: () => {
          if (library && sessionId) captureEvent(`${name}_finished`, { survey_session_uuid: sessionId, pathname: pathname() });
          else if (!library && searchSessionId())
            captureEvent(`${name}_finished`, { search_session_id: searchSessionId(), pathname: pathname() });
        },
      };
      await run(steps, (callbacks) => {
        const body = surveyRunBody(params, library);
        // The library's hand-over of chosen items belongs to this run alone: it goes once the run is
        // sent, so a run that fails or is closed half-way never hands its items to the next review.
        if (library) dispatch(libraryHandOverActions.usedUp());
        return service.surveyCompletion(body, {
          headers: { 'x-billing': 'ai_survey' },
          onEvent: (event) => handleSurveyEvent(dispatch, event),
          ...callbacks,
        });
      });
    },
    [dispatch, run, store],
  );

  return { sendRequest, cancelRequest, reset, isLoading, error, stopped };
}
