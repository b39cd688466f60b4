// Sending the session page's input: signed out, it leads to sign-in (a visitor is told why first);
// signed in, it makes a new session for the question, goes to its page and asks the question there.
import { message } from 'antd';
import { useCallback, type MutableRefObject } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { showRegisteredLoginModal } from '../../../components/Modal';
import { chatActions, NEW_SESSION_PLACEHOLDER_ID } from '../../../entities/chat';
import { createChat, sessionActions } from '../../../entities/session';
import { signInLogto } from '../../../entities/user';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { claimFailure, endedSession } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import {
  captureEvent,
  postSearchTrack,
  questionMetadata,
  type useSearchAnalytics,
  type useSearchMessage,
} from '../../search';

export type SendTrigger = 'enter' | 'search_btn';

const storedCategory = () => StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY) || 'search';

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

export interface StartSearchContext {
  /** The latest input and user, read when the send runs. */
  latest: MutableRefObject<{ inputValue: string; signedIn: boolean; visitor: boolean; pageCategory: string }>;
  sendRequest: ReturnType<typeof useSearchMessage>['sendRequest'];
  captureSearchStarted: ReturnType<typeof useSearchAnalytics>['captureSearchStarted'];
  captureInputCompleted: () => void;
  isUserScrolled: MutableRefObject<boolean>;
  /** The new session and the question sent in it. */
  onStarted: (sessionId: string, question: string) => void;
}

export function useStartSearch({ latest, sendRequest, captureSearchStarted, captureInputCompleted, isUserScrolled, onStarted }: StartSearchContext) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();

  return useCallback(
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
      // A create that failed, or answered without the new session's id, is told; the page stays.
      const result = await dispatch(createChat({ category, title: raw }));
      if (!createChat.fulfilled.match(result)) {
        clearPlaceholder();
        // The entry tells the failure itself, in place of the window's network notice; a session
        // that ended is told by its end notice.
        claimFailure(result);
        if (!endedSession(result)) void message.error(t('search.createSessionFailed'));
        return;
      }
      const session = result.payload;
      captureSearchStarted({ term, trigger, sessionId: session.uuid, pathname: path });
      isUserScrolled.current = false;
      dispatch(sessionActions.insertSearchSession({ ...session, title: raw }));
      dispatch(chatActions.sendMessage({ sessionId: session.uuid, message: raw }));
      if (deep) {
        clearPlaceholder();
        dispatch(chatActions.setNewSessionLoading({ sessionId: session.uuid, loading: true }));
      }
      onStarted(session.uuid, raw);
      void dispatch(postSearchTrack({ uuid: session.uuid, searchType: 'search', query: raw }));
      navigate(`/app/search/${session.uuid}`);
      if (category === 'search') {
        void sendRequest(raw, { sessionId: session.uuid, metadata: questionMetadata() });
        scrollChatToBottom();
      }
    },
    [captureInputCompleted, captureSearchStarted, dispatch, isUserScrolled, latest, navigate, onStarted, sendRequest, t],
  );
}

