// The sending logic of the two scholar pages: a first question creates the chat session and moves
// to its answer page; every question becomes one round; the button stops a running answer.
import { message as toast } from 'antd';
import { useCallback, useRef, useState } from 'react';
import { useStore } from 'react-redux';
import { useNavigate } from 'react-router-dom';

import { NO_TEAM_ID } from '../../../api/services/sessions';
import i18n from '../../../i18n';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { claimFailure, endedSession } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import { libraryQuestionMetadata } from '../../../entities/chat';
import { openQuestionSession, sessionActions, sessionSelectors, type SessionReads } from '../../../entities/session';
import { scholarChatSelectors } from '../scholarChatSelectors';
import { scholarChatActions, type WithScholarChat } from '../scholarChatSlice';
import { useChatBreak } from './useChatBreak';
import { useScholarSse } from './useScholarSse';
import type { WithUser } from '../../../entities/user';

export const SCHOLAR_QA_PATH = '/app/scholar-qa';

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The request metadata of a scholar question. */
export const scholarRequestMetadata = (teamId: string) => ({ ...libraryQuestionMetadata(teamId), scholar_qa: true });

export interface ScholarTyperOptions {
  /** The answer page collapses the sidebar before sending from its button. */
  collapseSideBarOnClick?: boolean;
}

function scrollChatToBottom() {
  setTimeout(() => {
    setTimeout(() => {
      const main = document.getElementById('chat-main');
      main?.scrollTo?.({ top: main.scrollHeight, behavior: 'smooth' });
    }, 50);
  }, 300);
}

export function useScholarTyperLogic({ collapseSideBarOnClick = false }: ScholarTyperOptions = {}) {
  const dispatch = useAppDispatch();
  const store = useStore<WithUser & SessionReads & WithScholarChat>();
  const navigate = useNavigate();
  const [inputValue, setInputValue] = useState('');
  const [newSessionLoading, setNewSessionLoading] = useState(false);
  // A session being created takes no second question: it would create a second session.
  const creating = useRef(false);
  const { sendRequest, isLoading } = useScholarSse();
  const { breakChat } = useChatBreak();

  /** Sends a question; false when it could not go out because its session could not be created. */
  const handleSendMessage = useCallback(
    async (given?: string): Promise<boolean> => {
      const text = (given ?? inputValue).trim();
      if (!text || creating.current) return false;
      const state = store.getState();
      const teamId = String(state.user.user?.team_id ?? NO_TEAM_ID);
      let sessionId = collapseSideBarOnClick ? state.session.chat_session_id : sessionSelectors.currentSessionId(state);
      if (sessionId && !scholarChatSelectors.getSessionById(state, sessionId)) sessionId = null;

      if (!sessionId) {
        dispatch(scholarChatActions.setCreatingSession(true));
        setNewSessionLoading(true);
        creating.current = true;
        // The question is not lost when its session cannot be made: it goes back into an emptied
        // box (the answer page empties it on sending), the failure is told, and Send works again.
        const failed = (error?: unknown) => {
          if (error !== undefined) console.error('[useTyperLogic] Error auto-creating chat session:', error);
          // Told here, in place of the window's network notice; a session that ended is told by
          // its end notice.
          claimFailure(error);
          if (!endedSession(error)) toast.error(i18n.t('failures.createChatFailed'));
          setInputValue((current) => (current.trim() ? current : text));
          dispatch(scholarChatActions.setCreatingSession(false));
          return false;
        };
        try {
          const created = await openQuestionSession(dispatch, teamId);
          if (!created) return failed();
          sessionId = created.uuid;
          dispatch(scholarChatActions.setSessionTitle({ sessionId, title: text }));
          dispatch(scholarChatActions.pushRoundTitle({ sessionId, title: text }));
          dispatch(sessionActions.setChatSessionId(sessionId));
          dispatch(scholarChatActions.setCurrentSessionId(sessionId));
          navigate(`${SCHOLAR_QA_PATH}/${sessionId}`);
          dispatch(sessionActions.insertChatSession({ ...created, title: text }));
          await wait(200);
        } catch (error) {
          return failed(error);
        } finally {
          creating.current = false;
          setNewSessionLoading(false);
        }
      } else {
        if (!scholarChatSelectors.getSessionTitleBySessionId(store.getState(), sessionId)) {
          dispatch(scholarChatActions.setSessionTitle({ sessionId, title: text }));
        }
        dispatch(scholarChatActions.pushRoundTitle({ sessionId, title: text }));
      }
      setInputValue('');
      scrollChatToBottom();
      await sendRequest(text, { sessionId, metadata: scholarRequestMetadata(teamId) });
      return true;
    },
    [collapseSideBarOnClick, dispatch, inputValue, navigate, sendRequest, store],
  );

  const handleButtonClick = useCallback(
    async (given?: string) => {
      if (store.getState().scholarChat.creatingSession || isLoading) {
        try {
          await breakChat();
        } catch (error) {
          console.error('[Typer] stopping the chat failed:', error);
          toast.error(i18n.t('failures.stopChatFailed'));
        }
        return;
      }
      if (collapseSideBarOnClick) getGlobalEventBus().emit(EVENT_BUS_KEY.collapseSideBar, true);
      await handleSendMessage(given);
    },
    [breakChat, collapseSideBarOnClick, handleSendMessage, isLoading, store],
  );

  return {
    inputValue,
    setInputValue,
    handleSendMessage,
    handleButtonClick,
    isLoading,
    newSessionLoading,
  };
}
