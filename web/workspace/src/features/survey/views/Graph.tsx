// The review panel's host in the search session page: a fresh panel per search session.
import { useEffect, useRef } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { sessionSelectors, type SessionReads, type WithSession } from '../../../entities/session';
import { surveyChatActions } from '../surveyChatSlice';
import { surveyActions } from '../surveySlice';
import { GraphContent, type GraphProps } from './GraphContent';

export type { GraphProps };

export function Graph(props: GraphProps) {
  const dispatch = useAppDispatch();
  const uuid = useAppSelector((state: WithSession) => state.session.search_session_id);
  const surveyUuid = useAppSelector(
    (state: SessionReads) => (sessionSelectors.currentSession(state) as { survey_uuid?: string } | null)?.survey_uuid,
  );
  const seen = useRef<string | null | undefined>(undefined);

  useEffect(() => {
    if (seen.current === uuid) return;
    seen.current = uuid;
    dispatch(surveyChatActions.setCurrentSurveySessionId(''));
    dispatch(surveyActions.clearSurvey());
  }, [dispatch, uuid]);

  return <GraphContent key={uuid || surveyUuid || 'graph'} {...props} />;
}

export default Graph;
