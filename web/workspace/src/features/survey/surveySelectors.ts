// Reading the literature review state: the review session the page or panel shows, its current
// round and the run's status, and the published review's cached entries.
import {
  isTerminatingEvent,
  type SearchRound,
  TaskStatus,
  type TaskStatusValue,
} from '../../entities/chat';
import { sessionSelectors, type SessionReads } from '../../entities/session';
import type { SurveySession, WithSurveyChat } from './surveyChatSlice';
import type { WithSurvey } from './surveySlice';

/** What the selectors read: the review sessions and reviews, and which session is open. */
type SurveyReads = WithSurveyChat & WithSurvey & SessionReads;

/** The review session id of a "/app/survey/<id>" or "/app/survey/<count>/<id>" path, else null. */
export function surveySessionIdFromPath(pathname: string | null | undefined): string | null {
  if (typeof pathname !== 'string' || !pathname.startsWith('/app/survey')) return null;
  const rest = pathname.slice('/app/survey'.length);
  if (rest !== '' && !rest.startsWith('/')) return null;
  const parts = rest.split('/').filter(Boolean);
  if (parts.length === 1) return parts[0];
  if (parts.length === 2) return parts[1];
  return null;
}

const getSurveySessionIdFromRoute = (state: SurveyReads): string | null =>
  surveySessionIdFromPath(state.route.location?.pathname);

function getCurrentSession(state: SurveyReads): SurveySession | null {
  const sessions = state.surveyChat.surveySessions;
  const fromRoute = getSurveySessionIdFromRoute(state);
  if (fromRoute && sessions[fromRoute]) return sessions[fromRoute];
  const search = sessionSelectors.currentSession(state) as { survey_uuid?: string } | null;
  if (search?.survey_uuid && sessions[search.survey_uuid]) return sessions[search.survey_uuid];
  const current = state.surveyChat.currentSurveySessionId;
  if (current && sessions[current]) return sessions[current];
  return null;
}

const rootEndIsMxAgent = (round: SearchRound): boolean => {
  const end = round.rootNode.end;
  return !!end && end.name === 'mx_agent' && isTerminatingEvent(end.event);
};

/**
 * The round to show: the last one once its run has ended, else the one before it, so a new run
 * does not hide the last finished review until it is done.
 */
export function currentRoundOfSession(session: SurveySession | null | undefined): SearchRound | null {
  const rounds = session?.rounds ?? [];
  if (rounds.length === 0) return null;
  if (rounds.length === 1) return rounds[0];
  const last = rounds[rounds.length - 1];
  // A run that stopped early is shown with what it brought, marked as stopped.
  return rootEndIsMxAgent(last) || last.interrupted ? last : rounds[rounds.length - 2];
}

const getCurrentRound = (state: SurveyReads): SearchRound | null => currentRoundOfSession(getCurrentSession(state));

export function taskStatusOfRound(round: SearchRound | null | undefined): TaskStatusValue {
  if (!round) return TaskStatus.NOT_STARTED;
  const root = round.rootNode;
  if (root.end || root.error || root.cancel || round.settled) return TaskStatus.COMPLETED;
  if (root.start) return TaskStatus.IN_PROGRESS;
  return TaskStatus.NOT_STARTED;
}

export const surveyChatSelectors = {
  getSurveySessionIdFromRoute,
  getCurrentSession,
  getCurrentRound,
  getCurrentSurveySessionId: (state: SurveyReads) => state.surveyChat.currentSurveySessionId,
  getTaskStatus: (state: SurveyReads): TaskStatusValue => taskStatusOfRound(getCurrentRound(state)),
};

function currentSurveyId(state: SurveyReads): string | null {
  return getSurveySessionIdFromRoute(state) ?? state.surveyChat.currentSurveySessionId;
}

export const surveySelectors = {
  getSurvey: (state: SurveyReads) => {
    const id = currentSurveyId(state);
    return id ? state.survey.survey[id] : undefined;
  },
  getSurveyMarkdown: (state: SurveyReads) => {
    const id = currentSurveyId(state);
    return id ? state.survey.markdown[id] : undefined;
  },
};
