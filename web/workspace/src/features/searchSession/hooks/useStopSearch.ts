// Stopping the session page's running search, at most once per STOP_THROTTLE_MS: a question still
// waiting for its first line is stopped by closing its stream; a running search by asking the
// service to end its run.
import { message } from 'antd';
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'react-redux';

import { httpClient } from '../../../api/httpClient';
import { chatService } from '../../../api/services';
import { chatSelectors, type ChatReads } from '../../../entities/chat';
import { sessionSelectors } from '../../../entities/session';
import { claimFailure } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import { throttle } from '../../../utils/throttle';
import { captureEvent, closeStoppedStream } from '../../search';

export const STOP_THROTTLE_MS = 5000;

export function useStopSearch() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const store = useStore<ChatReads>();
  const [stoping, setStoping] = useState(false);

  const stop = useMemo(
    () =>
      throttle(
        async () => {
          const state = store.getState();
          const runId = chatSelectors.getRootNode(state)?.runId;
          const waitingId = sessionSelectors.currentSessionId(state);
          // Nothing of the answer has arrived, so the service has no run to end: closing the
          // question's stream stops it, and the question stays, marked as stopped.
          if (waitingId && state.chat.newSessionLoading[waitingId] && !chatSelectors.getTaskStart(state)) {
            httpClient.cancelRequestsByUuid(waitingId);
            return;
          }
          if (!runId) {
            void message.warning(t('search.noRunningTaskFound'));
            return;
          }
          const sessionId = sessionSelectors.currentSessionId(state);
          captureEvent('search_stopped', {
            search_session_id: sessionId,
            round: chatSelectors.getCurrentSession(state)?.rounds.length ?? 0,
          });
          setStoping(true);
          try {
            await chatService.breakStream(runId);
            void message.success(t('search.searchStopped'));
          } catch (error) {
            console.error(error);
            claimFailure(error);
            void message.error(t('search.stopFailed'));
          } finally {
            setStoping(false);
            closeStoppedStream(dispatch, sessionId, runId);
          }
        },
        STOP_THROTTLE_MS,
        { trailing: false },
      ),
    [dispatch, store, t],
  );
  useEffect(() => () => stop.cancel(), [stop]);

  return { stop, stoping };
}
