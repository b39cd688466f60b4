// The session page's input: Enter and the send area start a new session (signed in) or sign-in
// (signed out), the same area stops a running search, and IME composition never sends.
import { useCallback, useEffect, useMemo, useRef, useState, type CompositionEvent, type KeyboardEvent } from 'react';
import { useStore } from 'react-redux';
import { useLocation, useParams } from 'react-router-dom';

import { chatActions, chatSelectors, NEW_SESSION_PLACEHOLDER_ID, shouldShowStopButton, TaskStatus, type WithChat } from '../../../entities/chat';
import { sessionSelectors, toSessionUuid } from '../../../entities/session';
import { userSelectors } from '../../../entities/user';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { throttle } from '../../../utils/throttle';
import { whenTypingSettles } from '../../../utils/typing';
import { useSearchAnalytics, useSearchMessage } from '../../search';
import { useStartSearch, type SendTrigger } from './useStartSearch';
import { useStopSearch } from './useStopSearch';
import type { WithQuickSearch } from '../../../entities/quickSearch';

export { STOP_THROTTLE_MS } from './useStopSearch';
export type { SendTrigger } from './useStartSearch';

export const SEND_THROTTLE_MS = 5000;
export const COMPOSITION_GRACE_MS = 10;

export interface TyperOptions {
  /** The collection chip's text; while present, Enter and the send area do nothing. */
  collectionChip?: string | null;
}

export const isValidInput = (text: string): boolean => text.trim().length > 0;

/** IME composition: Enter while composing, and the Enter that ends a composition, never send. */
function useCompositionGuard() {
  const composing = useRef(false);
  const skipEnter = useRef(false);
  const handleComposition = useCallback((event: CompositionEvent<HTMLElement>) => {
    if (event.type === 'compositionstart') {
      composing.current = true;
      return;
    }
    if (event.type === 'compositionend') {
      composing.current = false;
      skipEnter.current = true;
      setTimeout(() => {
        skipEnter.current = false;
      }, COMPOSITION_GRACE_MS);
    }
  }, []);
  return { composing, skipEnter, handleComposition };
}

export function useTyperLogic({ collectionChip = null }: TyperOptions = {}) {
  const dispatch = useAppDispatch();
  const store = useStore<WithChat>();
  const { pathname } = useLocation();
  const { uuid: routeId, slug } = useParams();
  const { sendRequest } = useSearchMessage();
  const { captureInputStarted, captureInputCompleted: captureCompleted, captureSearchStarted } = useSearchAnalytics();

  const searchText = useAppSelector(sessionSelectors.searchText);
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const visitor = useAppSelector(userSelectors.isLogin) && !signedIn;
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const round = useAppSelector(chatSelectors.getCurrentRound);
  const pageCategory = useAppSelector((state: WithQuickSearch) => state.quickSearch.searchCategory) ?? 'search';
  const pageSessionId = routeId ? toSessionUuid(routeId) : null;
  const newSessionLoading = useAppSelector(
    (state: WithChat) => !!state.chat.newSessionLoading[NEW_SESSION_PLACEHOLDER_ID] || (!!pageSessionId && !!state.chat.newSessionLoading[pageSessionId]),
  );

  const [inputValue, setInputValue] = useState(searchText);
  const [messages, setMessages] = useState<string[]>([]);
  const [createdSession, setCreatedSession] = useState<string | null>(null);
  const { stop, stoping } = useStopSearch();
  const inputAreaRef = useRef<HTMLTextAreaElement | null>(null);
  const { composing, skipEnter, handleComposition } = useCompositionGuard();
  const isUserScrolled = useRef(false);
  const inputStarted = useRef(false);

  // A question of this page still waiting for the first line of its answer can be stopped too.
  const awaitingAnswer = useAppSelector((state: WithChat) => !!pageSessionId && !!state.chat.newSessionLoading[pageSessionId]);
  const showStopButton = shouldShowStopButton(taskStatus === TaskStatus.IN_PROGRESS, round) || (awaitingAnswer && pageCategory === 'search');

  // The latest values for the throttled callbacks, which are made once.
  const latest = useRef({ inputValue, collectionChip, signedIn, visitor, pageCategory, slug, pathname, showStopButton, stoping });
  latest.current = { inputValue, collectionChip, signedIn, visitor, pageCategory, slug, pathname, showStopButton, stoping };

  useEffect(() => setInputValue(searchText), [searchText]);
  useEffect(() => {
    if (pathname === '/app/search') setMessages([]);
  }, [pathname]);

  // A new session's loading mark goes once its run has started.
  useEffect(() => {
    if (!pageSessionId) return;
    const marked = !!store.getState().chat.newSessionLoading[pageSessionId];
    const started = taskStatus === TaskStatus.IN_PROGRESS || taskStatus === TaskStatus.COMPLETED;
    if (marked && started && pageCategory === 'search') {
      dispatch(chatActions.setNewSessionLoading({ sessionId: pageSessionId, loading: false }));
    }
  }, [dispatch, pageCategory, pageSessionId, store, taskStatus]);

  const captureInputCompleted = useCallback(() => {
    try {
      captureCompleted(latest.current.inputValue, latest.current.signedIn);
    } catch {
      console.error('[PostHog][search_input_completed] capture error');
    }
  }, [captureCompleted]);

  const onInputChange = useCallback(
    (text: string) => {
      setInputValue(text);
      if (text === '') inputStarted.current = false;
      else if (!inputStarted.current) {
        inputStarted.current = true;
        captureInputStarted(latest.current.signedIn, latest.current.pathname);
      }
    },
    [captureInputStarted],
  );

  const onStarted = useCallback((sessionId: string, question: string) => {
    setCreatedSession(sessionId);
    setMessages((list) => [...list, question]);
  }, []);
  const handleSendMessage = useStartSearch({ latest, sendRequest, captureSearchStarted, captureInputCompleted, isUserScrolled, onStarted });

  const sendRef = useRef(handleSendMessage);
  sendRef.current = handleSendMessage;

  const sendByEnter = useMemo(
    () => throttle(() => void sendRef.current('enter'), SEND_THROTTLE_MS, { trailing: false }),
    [],
  );
  const sendByButton = useMemo(
    () => throttle(() => void sendRef.current('search_btn'), SEND_THROTTLE_MS, { trailing: false }),
    [],
  );

  const clearSurveyWhenSlug = () => {
    if (latest.current.slug && latest.current.inputValue.trim() !== '') {
      getGlobalEventBus().emit(EVENT_BUS_KEY.clearSearchSurveyData);
    }
  };

  /** The send button itself: collapses the sidebar and sends a valid input. */
  const pressButton = useCallback(() => {
    getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true);
    if (isValidInput(latest.current.inputValue)) sendByButton();
  }, [sendByButton]);

  const handleButtonClick = useCallback(async () => {
    // The keys typed before the click arrive first, so the send reads the box's whole text.
    await whenTypingSettles();
    const { showStopButton: running, stoping: stopping, inputValue: text, collectionChip: chip } = latest.current;
    if (running || stopping) {
      void stop();
      return;
    }
    if (text === '' || chip) return;
    clearSurveyWhenSlug();
    pressButton();
  }, [pressButton, stop]);

  const handleKeyDown = useCallback(
    (event: KeyboardEvent<HTMLElement>) => {
      if (event.key !== 'Enter') return;
      if (composing.current || skipEnter.current || event.nativeEvent?.isComposing) return;
      if (event.shiftKey) return;
      event.preventDefault();
      if (latest.current.showStopButton || latest.current.collectionChip) return;
      clearSurveyWhenSlug();
      if (isValidInput(latest.current.inputValue)) sendByEnter();
    },
    [composing, sendByEnter, skipEnter],
  );

  return {
    inputValue,
    setInputValue: onInputChange,
    inputAreaRef,
    handleSendMessage,
    handleButtonClick,
    pressButton,
    handleComposition,
    handleKeyDown,
    skipEnter,
    showStopButton,
    stoping,
    newSessionLoading,
    captureInputCompleted,
    messages,
    isUserScrolled,
    createdSession,
  };
}
