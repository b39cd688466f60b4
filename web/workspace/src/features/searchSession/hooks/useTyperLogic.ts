// The session page's input: Enter and the send area start a new session (signed in) or sign-in
// (signed out), the same area stops a running search, and IME composition never sends.
import { message } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState, type CompositionEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'react-redux';
import { useLocation, useNavigate, useParams } from 'react-router-dom';

import { httpClient } from '../../../api/httpClient';
import { chatService } from '../../../api/services';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '../../../lib/storage';
import type { RootState } from '../../../store/createAppStore';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { throttle } from '../../../utils/throttle';
import { whenTypingSettles } from '../../../utils/typing';
import {
  chatActions,
  chatSelectors,
  NEW_SESSION_PLACEHOLDER_ID,
  shouldShowStopButton,
  TaskStatus,
} from '../../../entities/chat';
import { captureEvent } from '../../search/analytics';
import { useSearchAnalytics } from '../../search/hooks/useSearchAnalytics';
import { questionMetadata, useSearchMessage } from '../../search/hooks/useSearchMessage';
import { postSearchTrack } from '../../search/searchThunks';
import { closeStoppedStream } from '../../search/stopSearch';
import {
  createChat,
  sessionActions,
  sessionSelectors,
  toSessionUuid,
} from '../../../entities/session';
import { showRegisteredLoginModal } from '../../../components/Modal';
import { signInLogto, userSelectors } from '../../../entities/user';

export const SEND_THROTTLE_MS = 5000;
export const STOP_THROTTLE_MS = 5000;
export const COMPOSITION_GRACE_MS = 10;

export type SendTrigger = 'enter' | 'search_btn';

export interface TyperOptions {
  /** The collection chip's text; while present, Enter and the send area do nothing. */
  collectionChip?: string | null;
}

const storedCategory = () => StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY) || 'search';

export const isValidInput = (text: string): boolean => text.trim().length > 0;

function scrollChatToBottom() {
  setTimeout(() => {
    // The page may be gone by then (a test's document torn down, a closed view): nothing to scroll.
    if (typeof document === 'undefined') return;
    const main = document.getElementById('chat-main');
    if (!main) return;
    main.scrollTop = main.scrollHeight;
    setTimeout(() => main.scrollTo?.({ top: main.scrollHeight, behavior: 'smooth' }), 50);
  }, 300);
}

export function useTyperLogic({ collectionChip = null }: TyperOptions = {}) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const store = useStore<RootState>();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const { uuid: routeId, slug } = useParams();
  const { sendRequest } = useSearchMessage();
  const { captureInputStarted, captureInputCompleted: captureCompleted, captureSearchStarted } = useSearchAnalytics();

  const searchText = useAppSelector(sessionSelectors.searchText);
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const visitor = useAppSelector(userSelectors.isLogin) && !signedIn;
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const round = useAppSelector(chatSelectors.getCurrentRound);
  const pageCategory = useAppSelector((state) => state.quickSearch.searchCategory) ?? 'search';
  const pageSessionId = routeId ? toSessionUuid(routeId) : null;
  const newSessionLoading = useAppSelector(
    (state) => !!state.chat.newSessionLoading[NEW_SESSION_PLACEHOLDER_ID] || (!!pageSessionId && !!state.chat.newSessionLoading[pageSessionId]),
  );

  const [inputValue, setInputValue] = useState(searchText);
  const [stoping, setStoping] = useState(false);
  const [messages, setMessages] = useState<string[]>([]);
  const [createdSession, setCreatedSession] = useState<string | null>(null);
  const inputAreaRef = useRef<HTMLTextAreaElement | null>(null);
  const composing = useRef(false);
  const skipEnter = useRef(false);
  const isUserScrolled = useRef(false);
  const inputStarted = useRef(false);

  // A question of this page still waiting for the first line of its answer can be stopped too.
  const awaitingAnswer = useAppSelector((state) => !!pageSessionId && !!state.chat.newSessionLoading[pageSessionId]);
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

  const handleSendMessage = useCallback(
    async (trigger: SendTrigger) => {
      const raw = latest.current.inputValue;
      const term = raw.trim();
      const category = storedCategory();
      const path = window.location.pathname;
      if (!latest.current.signedIn) {
        captureInputCompleted();
        captureSearchStarted({ term, trigger, pathname: path });
        if (trigger === 'search_btn') captureEvent('user_login_started', { trigger: 'search' });
        // A visitor is told why the search needs an account; anyone else goes straight to sign-in.
        if (latest.current.visitor) showRegisteredLoginModal();
        else void signInLogto();
        return;
      }
      captureInputCompleted();
      const deep = latest.current.pageCategory === 'search';
      if (deep) dispatch(chatActions.setNewSessionLoading({ sessionId: NEW_SESSION_PLACEHOLDER_ID, loading: true }));
      const clearPlaceholder = () =>
        dispatch(chatActions.setNewSessionLoading({ sessionId: NEW_SESSION_PLACEHOLDER_ID, loading: false }));
      const result = await dispatch(createChat({ category, title: raw }));
      if (!createChat.fulfilled.match(result)) {
        clearPlaceholder();
        void message.error(t('search.createSessionFailed'));
        return;
      }
      const session = result.payload;
      captureSearchStarted({ term, trigger, sessionId: session?.uuid, pathname: path });
      isUserScrolled.current = false;
      if (!session?.uuid) {
        clearPlaceholder();
        return;
      }
      dispatch(sessionActions.insertSearchSession({ ...session, title: raw }));
      dispatch(chatActions.sendMessage({ sessionId: session.uuid, message: raw }));
      if (deep) {
        clearPlaceholder();
        dispatch(chatActions.setNewSessionLoading({ sessionId: session.uuid, loading: true }));
      }
      setCreatedSession(session.uuid);
      setMessages((list) => [...list, raw]);
      void dispatch(postSearchTrack({ uuid: session.uuid, searchType: 'search', query: raw }));
      navigate(`/app/search/${session.uuid}`);
      if (category === 'search') {
        void sendRequest(raw, { sessionId: session.uuid, metadata: questionMetadata() });
        scrollChatToBottom();
      }
    },
    [captureInputCompleted, captureSearchStarted, dispatch, navigate, sendRequest, t],
  );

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
    [sendByEnter],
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
