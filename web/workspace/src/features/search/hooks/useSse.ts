// The deep-search completion stream of one session: sends a question, a resume or a request for
// more results, and feeds every line into the event tree.
import { useCallback, useRef, useState } from 'react';
import { useStore } from 'react-redux';

import { httpClient } from '../../../api/httpClient';
import { pendingRunIdOf } from '../../../api/streamEvents';
import { chatService } from '../../../api/services';
import i18n from '../../../i18n';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch } from '../../../store/hooks';
import { chatActions, chatSelectors, type ChatReads } from '../../../entities/chat';
import { fetchSessions, SEARCH_LIST_CATEGORIES } from '../../../entities/session';
import { captureEvent } from '../analytics';
import { handleSearchEvent, isReadableSearchEvent, reloadSessionHistory } from '../streamLines';

export interface SearchAnalytics {
  term?: string;
  trigger?: string;
  isLoggedIn?: boolean;
}

export interface SseRequest {
  sessionId?: string;
  metadata?: Record<string, unknown>;
  public_collection_id?: string | null;
  public_collection_short_name?: string | null;
  analytics?: SearchAnalytics;
}

export interface SseOptions {
  onStreamStart?: () => void;
  onStreamEnd?: () => void;
  onStreamError?: (message: string) => void;
}

const searchType = () => (StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY) === 'search' ? 'Deep' : 'Quick');

const defined = (record: Record<string, unknown>) =>
  Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined));

/** The completion request's body: the question, the session, the language, then the metadata. */
export function buildCompletionBody(text: string, request: SseRequest, language = i18n.language) {
  const body: Record<string, unknown> = { message: text, session_id: request.sessionId ?? '', language };
  if (request.public_collection_id) body.public_collection_id = request.public_collection_id;
  if (request.public_collection_short_name) body.public_collection_short_name = request.public_collection_short_name;
  return { ...body, ...(request.metadata ?? {}) };
}

const isAbort = (error: unknown) => !!error && typeof error === 'object' && (error as Error).name === 'AbortError';

export function useSse(options: SseOptions = {}) {
  const dispatch = useAppDispatch();
  const store = useStore<ChatReads>();
  const [error, setError] = useState<Error | null>(null);
  const [isLoading, setIsLoading] = useState(false);
  const controllerRef = useRef<AbortController | null>(null);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  const sendRequest = useCallback(
    async (text: string, request: SseRequest) => {
      const metadata = request.metadata ?? {};
      if (!String(text ?? '').trim() && !metadata.refresh && !metadata.last_run_id) return;
      setIsLoading(true);
      setError(null);
      const sessionId = request.sessionId ?? '';
      const controller = httpClient.createAbortControllerWithUuid(sessionId);
      controllerRef.current = controller;
      const analytics = request.analytics ?? {};
      const rounds = () => chatSelectors.getAllRounds('/search')(store.getState()).length;
      const pathname = () => window.location.pathname;
      let runId: string | null = null;
      let finished = false;
      let doneNotified = false;
      // Whether a record the tree could take arrived: a stream of unreadable lines alone (a broken
      // run record, or records run together on one line) gave the question nothing.
      let arrived = false;
      // Until the first line of its answer arrives, the question shows as waiting for it (with its
      // stop control), whether it gets an answer, a failure or nothing at all.
      const awaitAnswer = (waiting: boolean) => {
        if (sessionId) dispatch(chatActions.setNewSessionLoading({ sessionId, loading: waiting }));
      };
      awaitAnswer(true);
      const finish = () => {
        finished = true;
        if (controllerRef.current === controller) setIsLoading(false);
      };

      const outcome = await chatService.searchCompletion(buildCompletionBody(text, request), {
        headers: { 'x-billing': String(metadata['x-billing'] ?? 'search') },
        signal: controller.signal,
        onEvent: (event) => {
          if (!arrived && isReadableSearchEvent(event)) {
            awaitAnswer(false);
            arrived = true;
          }
          runId = pendingRunIdOf(event) ?? runId;
          void handleSearchEvent(dispatch, event);
        },
        onStart: () => {
          void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
          captureEvent(
            'search_started',
            defined({
              round: rounds(),
              pathname: pathname(),
              search_session_id: sessionId || undefined,
              term: analytics.term,
              trigger: analytics.trigger,
              is_logged_in: analytics.isLoggedIn,
            }),
          );
          optionsRef.current.onStreamStart?.();
        },
        onEnd: () => {
          doneNotified = true;
          finish();
          if (sessionId) {
            captureEvent('search_finished', {
              search_session_id: sessionId,
              round: rounds(),
              pathname: pathname(),
              type: searchType(),
              term: analytics.term,
              trigger: analytics.trigger,
            });
          }
          const failed = chatSelectors.errorMessage(store.getState());
          if (Array.isArray(failed)) captureEvent('error_msg', { msg: failed });
          optionsRef.current.onStreamEnd?.();
        },
        onError: (failure) => {
          optionsRef.current.onStreamError?.(failure?.message);
          if (isAbort(failure)) {
            console.log('SSE connection was aborted');
            return;
          }
          console.error('SSE error:', failure);
          // What arrived stays and nothing is sent again on its own: the round shows as stopped
          // (below) and the user may ask again.
          setError(failure ?? new Error('SSE connection error'));
          finish();
        },
      });

      // An aborted stream (stopped, or replaced by the session's next one) leaves the round to
      // whoever aborted it; only this hook's loading state ends, when it is still this stream's.
      if (!arrived) awaitAnswer(false);
      if (outcome.outcome === 'aborted') {
        finish();
        // Stopped before any answer, and no newer stream of the session took its place: the
        // question stays, marked as stopped (on purpose: the connection was not lost).
        if (!arrived && sessionId && httpClient.getActiveRequestCountByUuid(sessionId) === 0) {
          dispatch(chatActions.settleRound({ sessionId, runId: null, interrupted: true, stopped: true, question: String(text ?? '') }));
        }
        return;
      }
      if (!finished) finish();
      if (outcome.outcome === 'ended' && !outcome.doneReceived && sessionId) {
        // Over without a done notice: the stored history tells how far the run got.
        await reloadSessionHistory(dispatch, sessionId);
        optionsRef.current.onStreamEnd?.();
      }
      // Without its done notice the round may never get a root end: it stops counting as running,
      // and a stream that failed or never sent its done record leaves it marked as stopped.
      if (sessionId && !doneNotified) {
        // A stream that failed before any line arrived has no round yet: one is made for the question.
        const question = arrived ? undefined : String(text ?? '');
        dispatch(chatActions.settleRound({ sessionId, runId, interrupted: !outcome.doneReceived, question }));
      }
    },
    [dispatch, store],
  );

  const cancelRequest = useCallback(() => {
    try {
      controllerRef.current?.abort();
    } catch (failure) {
      if (!isAbort(failure)) console.error('Error canceling request:', failure);
    }
    controllerRef.current = null;
    setIsLoading(false);
  }, []);

  return { error, isLoading, sendRequest, cancelRequest };
}
