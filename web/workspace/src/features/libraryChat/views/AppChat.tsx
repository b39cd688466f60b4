// The library chat page: questions answered from the user's own library. The answer column and
// the workflow panel are the agent step views; this page owns the session, the input and the stream.
import { ArrowUpOutlined, PauseOutlined } from '@ant-design/icons';
import { Button, Input } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router-dom';

import { LoginLayout, useAccountId } from '../../../entities/user';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { ChatMain } from '../../agent';
import { ChatStep } from '../../taskAnalysis';
import { fetchChatHistory } from '../../../entities/chat';
import { setChatSessionId, toSessionUuid } from '../../../entities/session';
import { useEffectEvent } from '../../../lib/useEffectEvent';
import { preventZeroWidthCharacters } from '../../../utils/input';
import { LIBRARY_CHAT_MODE, LIBRARY_CHAT_ROUTE, useLibraryChat } from '../hooks/useLibraryChat';
import { libraryChatActions, type HistoryItem, type WithLibraryChat } from '../libraryChatSlice';
import './AppChat.css';

export const HISTORY_PAGE_SIZE = 20;

export function AppChat() {
  const accountId = useAccountId();
  if (!accountId) return <LoginLayout />;
  return <LibraryChatPage />;
}

function LibraryChatPage() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { uuid } = useParams();
  const sessionId = uuid ? toSessionUuid(uuid) : null;
  const known = useAppSelector((state: WithLibraryChat) => (sessionId ? !!state.libraryChat.chatSessions[sessionId] : false));
  const { send, stop, running } = useLibraryChat(sessionId);
  const [text, setText] = useState('');
  const loadedFor = useRef<string | null>(null);
  const inputBox = useRef<HTMLDivElement>(null);

  // Control characters never reach the question: typed or inserted ones are refused before input.
  useEffect(() => {
    const field = inputBox.current?.querySelector('textarea');
    if (!field) return;
    const guard = (event: Event) => void preventZeroWidthCharacters(event as InputEvent);
    field.addEventListener('beforeinput', guard);
    return () => field.removeEventListener('beforeinput', guard);
  }, []);

  // A session this page has not seen yet gets its stored rounds from the service once. Whether the
  // rounds are known is read when the session changes, not each time they change.
  const loadUnseen = useEffectEvent((id: string) => {
    if (known || loadedFor.current === id) return;
    loadedFor.current = id;
    void dispatch(fetchChatHistory({ session_id: id, page: 1, page_size: HISTORY_PAGE_SIZE, isLibraryChat: true }))
      .unwrap()
      .then((answer) => {
        const messages = (answer as { messages?: unknown } | null)?.messages;
        if (Array.isArray(messages)) dispatch(libraryChatActions.addHistoryMessages({ messages: messages as HistoryItem[][] }));
      })
      .catch((error: unknown) => console.error('loading the chat history failed', error));
  });

  // The route's session becomes the open chat session.
  useEffect(() => {
    dispatch(setChatSessionId(sessionId));
    if (!sessionId) {
      dispatch(libraryChatActions.setNoSessionMode({ [LIBRARY_CHAT_ROUTE]: LIBRARY_CHAT_MODE }));
      return;
    }
    dispatch(libraryChatActions.setNormalMode({ [sessionId]: LIBRARY_CHAT_MODE }));
    loadUnseen(sessionId);
  }, [sessionId, dispatch, loadUnseen]);

  const submit = () => {
    if (running) {
      void stop();
      return;
    }
    const question = text.trim();
    if (!question) return;
    setText('');
    void send(question);
  };

  return (
    <section className="tsr-app-chat">
      <div className="tsr-app-chat__main">
        {sessionId ? null : <h2 className="tsr-app-chat__hello">{t('aiChat.hello')}</h2>}
        <ChatMain type={LIBRARY_CHAT_ROUTE} className="tsr-app-chat__answers" />
        <div className="tsr-app-chat__input" ref={inputBox}>
          <Input.TextArea
            value={text}
            autoSize={{ minRows: 1, maxRows: 8 }}
            placeholder={t('aiChat.placeholder')}
            aria-label={t('aiChat.placeholder')}
            onChange={(event) => setText(event.target.value)}
            onPressEnter={(event) => {
              if (event.shiftKey || event.nativeEvent.isComposing) return;
              event.preventDefault();
              submit();
            }}
          />
          <Button
            type="primary"
            shape="circle"
            icon={running ? <PauseOutlined /> : <ArrowUpOutlined />}
            aria-label={running ? t('aiChat.stop') : t('aiChat.send')}
            title={running ? t('aiChat.stop') : t('aiChat.send')}
            disabled={!running && !text.trim()}
            onClick={submit}
          />
        </div>
      </div>
      <aside className="tsr-app-chat__steps">
        <ChatStep />
      </aside>
    </section>
  );
}
