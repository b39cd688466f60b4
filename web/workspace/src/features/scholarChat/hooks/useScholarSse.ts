// The answer stream of one scholar question: every payload goes into the slice as it arrives.
import { useCallback, useRef, useState } from 'react';

import { httpClient } from '../../../api/httpClient';
import { chatService } from '../../../api/services';
import { doneRecordText } from '../../../api/streamEvents';
import { useAppDispatch } from '../../../store/hooks';
import { scholarChatActions } from '../scholarChatSlice';

export interface ScholarSseOptions {
  onStreamStart?: () => void;
  onStreamEnd?: () => void;
}

export interface ScholarSseRequest {
  sessionId: string;
  metadata?: Record<string, unknown>;
}

const isAbort = (error: unknown) => !!error && typeof error === 'object' && (error as Error).name === 'AbortError';

export function useScholarSse(options: ScholarSseOptions = {}) {
  const dispatch = useAppDispatch();
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<Error | null>(null);
  const controllerRef = useRef<AbortController | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const settle = useCallback(() => {
    setIsLoading(false);
    dispatch(scholarChatActions.setCreatingSession(false));
  }, [dispatch]);

  const sendRequest = useCallback(
    async (message: string, { sessionId, metadata = {} }: ScholarSseRequest) => {
      const text = String(message ?? '');
      // A question that reads as an end record is not sent.
      if (doneRecordText(text) !== null) {
        setIsLoading(false);
        return;
      }
      if (!text.trim() && !metadata.refresh && !metadata.last_run_id) return;
      setIsLoading(true);
      setError(null);
      dispatch(scholarChatActions.setCreatingSession(true));
      const controller = httpClient.createAbortControllerWithUuid(sessionId);
      controllerRef.current = controller;
      let ended = false;
      let received = false;
      const outcome = await chatService.searchCompletionScholarQA(
        { message: text, session_id: sessionId, ...metadata },
        {
          signal: controller.signal,
          onStart: () => optionsRef.current.onStreamStart?.(),
          onEvent: (event) => {
            if (event.kind === 'pending') {
              dispatch(scholarChatActions.setCreatingSession(true));
              return;
            }
            if (event.kind === 'done') {
              dispatch(scholarChatActions.setCreatingSession(false));
              dispatch(scholarChatActions.roundDone({ raw: event.payload, text: event.text }));
              return;
            }
            received = true;
            if (event.kind === 'record' || event.kind === 'history') {
              dispatch(scholarChatActions.addMessage({ data: event.record }));
              return;
            }
            // The answers also take an end mark in other letter cases as an end record.
            const doneText = doneRecordText(event.payload);
            if (doneText !== null) dispatch(scholarChatActions.roundDone({ raw: event.payload, text: doneText }));
            else dispatch(scholarChatActions.addMessage({ data: event.payload }));
          },
          onEnd: () => {
            ended = true;
            settle();
            optionsRef.current.onStreamEnd?.();
          },
          onError: (failure) => {
            if (isAbort(failure)) return;
            setError(failure ?? new Error('SSE connection error'));
            settle();
          },
        },
      );
      if (outcome.outcome === 'aborted') {
        // Stopped or replaced: whoever aborted it decides about the round.
        if (controllerRef.current === controller) setIsLoading(false);
        return;
      }
      // A stream that stops without its done record must not leave the page waiting for it, and
      // the round it was answering shows as stopped with what arrived. Nothing is sent again.
      if (outcome.outcome === 'ended' && !ended && controllerRef.current === controller) settle();
      if (!outcome.doneReceived && received) dispatch(scholarChatActions.interruptRound({ sessionId }));
      // Nothing of the answer arrived: the question stays shown, as stopped, and may be asked again.
      else if (!outcome.doneReceived && text.trim()) dispatch(scholarChatActions.failQuestion({ sessionId, question: text }));
    },
    [dispatch, settle],
  );

  const cancelRequest = useCallback(() => {
    controllerRef.current?.abort();
    controllerRef.current = null;
    settle();
  }, [settle]);

  return { sendRequest, isLoading, error, cancelRequest };
}
