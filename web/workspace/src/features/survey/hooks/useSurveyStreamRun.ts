// The loading and error state, the abort controller and the stream callbacks a review stream
// (a new run or the replay of a finished one) runs under.
import { useCallback, useRef, useState } from 'react';
import { useStore } from 'react-redux';

import { httpClient } from '../../../api/httpClient';
import type { StreamOutcome } from '../../../api/httpClient';
import { claimFailure } from '../../../lib/failure';
import { surveyChatActions, type WithSurveyChat } from '../surveyChatSlice';
import { captureSurveyError, isAbortFailure } from '../surveyStream';
import type { ChatReads } from '../../../entities/chat';

export interface SurveyStreamOptions {
  onStreamStart?: () => void;
  onStreamEnd?: () => void;
}

/** What one stream does beyond the shared handling: its own analytics at start and end. */
export interface SurveyStreamSteps {
  /** The request key: a new request under it cancels the one before. */
  key: string;
  /** The analytics name; also the name its errors are reported under. */
  name: string;
  /** The review session whose run the stream carries. */
  sessionId: string;
  started: () => void;
  finished: () => void;
}

/** The callbacks handed to the service's stream call. */
export interface SurveyStreamCallbacks {
  signal: AbortSignal;
  onStart: () => void;
  onEnd: () => void;
  onError: (failure: Error | null | undefined) => void;
}

/** Whether the review session's last round has its run's end (an end, an error or a cancel of its root). */
function runFinished(state: unknown, sessionId: string): boolean {
  const rounds = (state as WithSurveyChat).surveyChat.surveySessions[sessionId]?.rounds ?? [];
  const root = rounds[rounds.length - 1]?.rootNode;
  return !!root && !!(root.end || root.error || root.cancel);
}

export function useSurveyStreamRun(options: SurveyStreamOptions) {
  const store = useStore<ChatReads>();
  const [isLoading, setIsLoading] = useState(false);
  const [error, setError] = useState<Error | null>(null);
  // The last stream closed without its done notice (failed, cut, or an answer with no events at all).
  const [stopped, setStopped] = useState(false);
  const controllerRef = useRef<AbortController | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const run = useCallback(
    async (steps: SurveyStreamSteps, open: (callbacks: SurveyStreamCallbacks) => Promise<StreamOutcome>) => {
      setIsLoading(true);
      setError(null);
      setStopped(false);
      httpClient.cancelRequest(steps.key);
      const controller = httpClient.createAbortController(steps.key);
      controllerRef.current = controller;
      const mine = () => controllerRef.current === controller;
      try {
        const outcome = await open({
          signal: controller.signal,
          onStart: () => {
            steps.started();
            optionsRef.current.onStreamStart?.();
          },
          onEnd: () => {
            if (mine()) setIsLoading(false);
            steps.finished();
            captureSurveyError(steps.name, store.getState());
            optionsRef.current.onStreamEnd?.();
          },
          onError: (failure) => {
            if (isAbortFailure(failure)) {
              console.log('SSE connection was aborted');
              return;
            }
            console.error('SSE error:', failure);
            if (mine()) {
              // The review tells a failed stream itself (its notice and the stopped state), in
              // place of the window's network notice.
              claimFailure(failure);
              setError(failure ?? new Error('SSE connection error'));
              setIsLoading(false);
            }
          },
        });
        // Over without its done notice, or with it but without the end of a run of this review
        // (the stream carried another session's events, or none): nothing more will come, so the
        // run no longer counts as loading, and a run that had not finished shows as stopped, also
        // when nothing of it came (a page or text instead of a stream, an empty stream). Nothing
        // is sent again.
        if (outcome.outcome !== 'aborted' && (!outcome.doneReceived || !runFinished(store.getState(), steps.sessionId))) {
          if (mine()) {
            setIsLoading(false);
            setStopped(true);
          }
          if (steps.sessionId) store.dispatch(surveyChatActions.interruptRound({ sessionId: steps.sessionId }));
        }
      } catch (failure) {
        setIsLoading(false);
        throw failure;
      }
    },
    [store],
  );

  const cancelRequest = useCallback(() => {
    controllerRef.current?.abort();
    controllerRef.current = null;
    setIsLoading(false);
  }, []);

  /** Cancels the stream and forgets how the last one ended: the page starts over. */
  const reset = useCallback(() => {
    cancelRequest();
    setError(null);
    setStopped(false);
  }, [cancelRequest]);

  return { run, cancelRequest, reset, isLoading, error, stopped, store };
}
