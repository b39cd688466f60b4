// Sending questions of the library chat: a new session when none is open, the question as a human
// round, the answer stream fed line by line into the library chat state, and the stop request.
import { App as AntApp } from 'antd';
import { useCallback, useRef, useState } from 'react';
import { useStore } from 'react-redux';
import { useNavigate } from 'react-router-dom';

import { chatService, httpClient } from '../../../api';
import { CHAT_STREAM_BREAK_MODEL, NO_TEAM_ID } from '../../../api/services/sessions';
import i18n from '../../../i18n';
import { claimFailure } from '../../../lib/failure';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { libraryQuestionMetadata } from '../../../entities/chat';
import { openQuestionSession, sessionActions, setChatSessionId } from '../../../entities/session';
import { libraryChatActions, libraryChatSelectors, type LibraryChatReads } from '../libraryChatSlice';

/** The answer mode the library chat page chooses for its sessions. */
export const LIBRARY_CHAT_MODE = 'knowledge';
export const LIBRARY_CHAT_ROUTE = '/app/chat';

export function useLibraryChat(sessionId: string | null) {
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const store = useStore<LibraryChatReads>();
  const { message } = AntApp.useApp();
  const taskStart = useAppSelector(libraryChatSelectors.getTaskStart);
  const [creating, setCreating] = useState(false);
  const [streaming, setStreaming] = useState(false);
  const controller = useRef<AbortController | null>(null);

  const ensureSession = useCallback(
    async (text: string): Promise<string | null> => {
      if (sessionId) return sessionId;
      setCreating(true);
      try {
        // A refused create is told here, in place of the window's network notice.
        const uuid = (await openQuestionSession(dispatch, NO_TEAM_ID).catch(claimFailure))?.uuid;
        if (!uuid) {
          message.error(i18n.t('failures.createChatFailed'));
          return null;
        }
        dispatch(setChatSessionId(uuid));
        dispatch(sessionActions.insertChatSession({ uuid, name: text, title: text, category: 'chat' }));
        dispatch(libraryChatActions.setNormalMode({ [uuid]: LIBRARY_CHAT_MODE }));
        return uuid;
      } finally {
        setCreating(false);
      }
    },
    [sessionId, dispatch, message],
  );

  const send = useCallback(
    async (input: string) => {
      const text = input.trim();
      if (!text) return;
      const id = await ensureSession(text);
      if (!id) return;
      dispatch(libraryChatActions.sendMessage({ sessionId: id, message: text }));
      if (id !== sessionId) navigate(`${LIBRARY_CHAT_ROUTE}/${encodeURIComponent(id)}`);
      const abort = httpClient.createAbortControllerWithUuid(id);
      controller.current = abort;
      setStreaming(true);
      try {
        const outcome = await chatService.searchCompletionScholarQA(
          { message: text, session_id: id, ...libraryQuestionMetadata(NO_TEAM_ID) },
          {
            signal: abort.signal,
            // Run and end records only mark the run; every other line is a record of the answer.
            onEvent: (event) => {
              if (event.kind === 'record' || event.kind === 'history') dispatch(libraryChatActions.addMessage({ data: event.record as never }));
              else if (event.kind === 'text') dispatch(libraryChatActions.addMessage({ data: event.payload }));
            },
          },
        );
        // A stream that stopped without its "[DONE]" record would leave the round running.
        if (outcome.outcome !== 'aborted' && !outcome.doneReceived) dispatch(libraryChatActions.break({ sessionId: id }));
      } finally {
        if (controller.current === abort) controller.current = null;
        setStreaming(false);
      }
    },
    [ensureSession, sessionId, navigate, dispatch],
  );

  const stop = useCallback(async () => {
    const root = libraryChatSelectors.getRootNode(store.getState());
    const runId = root?.runId || String(root?.start?.run_id ?? '');
    const owner = String(root?.start?.session_uuid ?? sessionId ?? '');
    try {
      await httpClient.request({ ...CHAT_STREAM_BREAK_MODEL, data: { chat_id: runId } });
    } catch (error) {
      console.error('[Typer] stopping the chat failed:', error);
      claimFailure(error);
      message.error(i18n.t('failures.stopChatFailed'));
      return;
    }
    controller.current?.abort();
    if (owner) dispatch(libraryChatActions.break({ sessionId: owner }));
  }, [store, sessionId, dispatch, message]);

  return { send, stop, creating, running: streaming || creating || (!!sessionId && taskStart) };
}
