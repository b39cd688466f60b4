// Questions, resumes and requests for more results on the session of the page's address.
import { useCallback, useRef } from 'react';
import { useStore } from 'react-redux';
import { useLocation, useParams } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import { CompletionAction, chatPagination } from '../../../utils/enums';
import { chatActions, chatSelectors, selectIsSessionRunning, selectPendingRunId, type WithPendingRuns, type ChatReads } from '../../../entities/chat';
import { toSessionUuid } from '../../../entities/session';
import { userSelectors, type WithUser } from '../../../entities/user';
import { captureEvent } from '../analytics';
import { reloadSessionHistory } from '../streamLines';
import { useSse } from './useSse';

const base = { stream: false, search_scholar: true, slow_search: true };

export const questionMetadata = () => ({
  ...base,
  offset: chatPagination.Offset,
  limit: chatPagination.Limit,
  'x-billing': CompletionAction.Search,
});

export const resumeMetadata = (refresh: string | null) => ({
  ...base,
  refresh,
  offset: chatPagination.Offset,
  limit: chatPagination.Limit,
  'x-billing': CompletionAction.Refresh,
});

/** More results continue after the last round's page. */
export function moreMetadata(start: { run_id?: string; metadata?: Record<string, unknown> } | null) {
  const offset = Number(start?.metadata?.offset ?? 0);
  const limit = Number(start?.metadata?.limit ?? 0);
  return {
    ...base,
    last_run_id: start?.run_id ?? null,
    offset: offset + limit || 0,
    limit: limit || chatPagination.Limit,
    'x-billing': CompletionAction.Continue,
  };
}

export function useSearchMessage() {
  const dispatch = useAppDispatch();
  const store = useStore<WithUser & WithPendingRuns & ChatReads>();
  const { uuid: routeId } = useParams();
  const { sendRequest, isLoading, cancelRequest } = useSse();
  // The collection keys are read from the address as it is when the question goes out.
  const search = useRef('');
  search.current = useLocation().search;
  const queryValue = (key: string) => new URLSearchParams(search.current).get(key);

  const sendMessage = useCallback(
    async (sessionUuid: string, text: string, trigger?: string) => {
      if (!(await reloadSessionHistory(dispatch, sessionUuid))) return;
      await sendRequest(text, {
        sessionId: sessionUuid,
        metadata: questionMetadata(),
        public_collection_id: queryValue('c'),
        public_collection_short_name: queryValue('cn'),
        analytics: {
          term: text.trim(),
          trigger,
          isLoggedIn: userSelectors.isRegisteredLogin(store.getState()),
        },
      });
    },
    [dispatch, sendRequest, store],
  );

  const refreshSessionMessage = useCallback(async () => {
    const sessionUuid = routeId ? toSessionUuid(routeId) : null;
    if (!sessionUuid) return;
    if (!selectIsSessionRunning(store.getState(), sessionUuid)) return;
    const runId = selectPendingRunId(store.getState(), sessionUuid);
    if (!(await reloadSessionHistory(dispatch, sessionUuid))) return;
    captureEvent('refresh_session', { search_session_id: sessionUuid, pathname: window.location.pathname });
    await sendRequest('', { sessionId: sessionUuid, metadata: resumeMetadata(runId) });
  }, [dispatch, routeId, sendRequest, store]);

  const searchMore = useCallback(async () => {
    const sessionUuid = routeId ? toSessionUuid(routeId) : null;
    const start = chatSelectors.getCurrentMxAgentStart(store.getState());
    if (!sessionUuid || !start) return;
    dispatch(chatActions.delMxAgentEnd({ sessionId: sessionUuid, runId: start.run_id ?? '' }));
    const question = String(start.metadata?.original_message ?? '');
    const sending = sendRequest(question, { sessionId: sessionUuid, metadata: moreMetadata(start) });
    captureEvent('search_more', { search_session_id: sessionUuid, pathname: window.location.pathname });
    await sending;
  }, [dispatch, routeId, sendRequest, store]);

  return { sendRequest, sendMessage, refreshSessionMessage, searchMore, isLoading, cancelRequest };
}
