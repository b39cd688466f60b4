// The library chat page: questions answered from the user's own library. The answer column and
// the workflow panel are the agent step views; this page owns the session, the input and the stream.
import { ArrowUpOutlined, PauseOutlined } from '@ant-design/icons';
import { Button, Input } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router-dom';

import { LoginLayout } from '../../../entities/user';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { ChatMain } from '../../agent/views/ChatMain';
import { ChatStep } from '../../agent/views/ChatStep';
import { fetchChatHistory } from '../../../entities/chat';
import { useAccountId } from '../../library/hooks/useAccountId';
import { setChatSessionId, toSessionUuid } from '../../../entities/session';
import { preventZeroWidthCharacters } from '../../../utils/input';
import { LIBRARY_CHAT_MODE, LIBRARY_CHAT_ROUTE, useLibraryChat } from '../hooks/useLibraryChat';
import { libraryChatActions, type HistoryItem } from '../libraryChatSlice';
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
  const known = useAppSelector((state) => (sessionId ? !!state.libraryChat.chatSessions[sessionId] : false));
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

  // The route's session becomes the open chat session; a session this page has not seen yet
  // gets its stored rounds from the service once.
  useEffect(() => {
    dispatch(setChatSessionId(sessionId));
    if (!sessionId) {
      dispatch(libraryChatActions.setNoSessionMode({ [LIBRARY_CHAT_ROUTE]: LIBRARY_CHAT_MODE }));
      return;
    }
    dispatch(libraryChatActions.setNormalMode({ [sessionId]: LIBRARY_CHAT_MODE }));
    if (known || loadedFor.current === sessionId) return;
    loadedFor.current = sessionId;
    void dispatch(fetchChatHistory({ session_id: sessionId, page: 1, page_size: HISTORY_PAGE_SIZE, isLibraryChat: true }))
      .unwrap()
      .then((answer) => {
        const messages = (answer as { messages?: unknown } | null)?.messages;
        if (Array.isArray(messages)) dispatch(libraryChatActions.addHistoryMessages({ messages: messages as HistoryItem[][] }));
      })
      .catch((error: unknown) => console.error('获取聊天历史失败', error));
    // `known` is read when the session changes, not each time the rounds change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sessionId, dispatch]);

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
