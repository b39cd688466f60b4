// The guided example search: a stream of the service's own on a fresh session.
import { useCallback, useRef, useState } from 'react';

import { httpClient } from '../../../api/httpClient';
import { pendingRunIdOf } from '../../../api/streamEvents';
import { chatService } from '../../../api/services';
import { useAppDispatch } from '../../../store/hooks';
import { chatActions } from '../../../entities/chat';
import { fetchSessions, SEARCH_LIST_CATEGORIES } from '../../../entities/session';
import { handleSearchEvent } from '../streamLines';

export interface OnboardingRequest {
  session_id: string;
  query: string;
  uuid: string;
  lang: string;
}

export function useOnboarding(options: { onStreamStart?: () => void; onStreamEnd?: () => void } = {}) {
  const dispatch = useAppDispatch();
  const [error, setError] = useState<Error | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const controllerRef = useRef<AbortController | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const sendRequest = useCallback(
    async (body: OnboardingRequest) => {
      setIsLoading(true);
      setError(null);
      const controller = httpClient.createAbortControllerWithUuid(body.session_id ?? '');
      controllerRef.current = controller;
      const finish = () => {
        if (controllerRef.current === controller) setIsLoading(false);
      };
      let runId: string | null = null;
      let doneNotified = false;
      const outcome = await chatService.searchOnboarding({ ...body }, {
        signal: controller.signal,
        onEvent: (event) => {
          runId = pendingRunIdOf(event) ?? runId;
          void handleSearchEvent(dispatch, event);
        },
        onStart: () => {
          void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
          optionsRef.current.onStreamStart?.();
        },
        onEnd: () => {
          doneNotified = true;
          finish();
          optionsRef.current.onStreamEnd?.();
        },
        onError: (failure) => {
          console.error('SSE error:', failure);
          setError(failure ?? new Error('SSE connection error'));
          finish();
        },
      });
      if (outcome.outcome === 'aborted') return;
      finish();
      if (!doneNotified && body.session_id) {
        dispatch(chatActions.settleRound({ sessionId: body.session_id, runId, interrupted: !outcome.doneReceived }));
      }
    },
    [dispatch],
  );

  const cancelRequest = useCallback(() => {
    try {
      controllerRef.current?.abort();
    } catch (failure) {
      if ((failure as Error)?.name !== 'AbortError') console.error('Error canceling request:', failure);
    }
    controllerRef.current = null;
    setIsLoading(false);
  }, []);

  return { error, isLoading, sendRequest, cancelRequest };
}
