// The sending logic of the two scholar pages: a first question creates the chat session and moves
// to its answer page; every question becomes one round; the button stops a running answer.
import { message as toast } from 'antd';
import { useCallback, useState } from 'react';
import { useStore } from 'react-redux';
import { useNavigate } from 'react-router-dom';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import type { RootState } from '../../../store/createAppStore';
import { useAppDispatch } from '../../../store/hooks';
import {
  createChat,
  sessionActions,
  type SessionRecord,
  sessionSelectors,
} from '../../../entities/session';
import { scholarChatSelectors } from '../scholarChatSelectors';
import { scholarChatActions } from '../scholarChatSlice';
import { useChatBreak } from './useChatBreak';
import { useScholarSse } from './useScholarSse';

export const SCHOLAR_QA_PATH = '/app/scholar-qa';

const wait = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/** The request metadata of a scholar question. */
export const scholarRequestMetadata = (teamId: string) => ({
  deep_search: false,
  intent: 'knowledge_qa',
  stream: true,
  search_scholar: false,
  slow_search: false,
  search_kb: true,
  search_web: false,
  team_id: teamId,
  scholar_qa: true,
});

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
  const store = useStore<RootState>();
  const navigate = useNavigate();
  const [inputValue, setInputValue] = useState('');
  const [newSessionLoading, setNewSessionLoading] = useState(false);
  const { sendRequest, isLoading } = useScholarSse();
  const { breakChat } = useChatBreak();

  const handleSendMessage = useCallback(
    async (given?: string) => {
      const text = (given ?? inputValue).trim();
      if (!text) return;
      const state = store.getState();
      const teamId = String(state.user.user?.team_id ?? state.team.currentTeamId ?? '');
      let sessionId = collapseSideBarOnClick ? state.session.chat_session_id : sessionSelectors.currentSessionId(state);
      if (sessionId && !scholarChatSelectors.getSessionById(state, sessionId)) sessionId = null;

      if (!sessionId) {
        dispatch(scholarChatActions.setCreatingSession(true));
        setNewSessionLoading(true);
        try {
          const created = await dispatch(
            createChat({ team_id: teamId, category: 'chat', isLibraryChat: true }),
          );
          const uuid = createChat.fulfilled.match(created) ? created.payload?.uuid : undefined;
          if (!uuid) {
            // Refused by the service: nothing is sent, and the page is not left waiting.
            setInputValue('');
            dispatch(scholarChatActions.setCreatingSession(false));
            return;
          }
          sessionId = String(uuid);
          dispatch(scholarChatActions.setSessionTitle({ sessionId, title: text }));
          dispatch(scholarChatActions.pushRoundTitle({ sessionId, title: text }));
          dispatch(sessionActions.setChatSessionId(sessionId));
          dispatch(scholarChatActions.setCurrentSessionId(sessionId));
          navigate(`${SCHOLAR_QA_PATH}/${sessionId}`);
          dispatch(sessionActions.insertChatSession({ ...(created.payload as SessionRecord), uuid: sessionId, title: text }));
          await wait(200);
        } catch (error) {
          console.error('[useTyperLogic] Error auto-creating chat session:', error);
          toast.error('创建聊天会话失败');
          dispatch(scholarChatActions.setCreatingSession(false));
          return;
        } finally {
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
    },
    [collapseSideBarOnClick, dispatch, inputValue, navigate, sendRequest, store],
  );

  const handleButtonClick = useCallback(
    async (given?: string) => {
      if (store.getState().scholarChat.creatingSession || isLoading) {
        try {
          await breakChat();
        } catch (error) {
          console.error('[Typer] 中断聊天失败:', error);
          toast.error('中断聊天失败');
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
