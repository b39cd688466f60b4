// A conversation view: messages by kind, user on the right, the agent on the left, and scrolling
// that follows new messages unless the reader has scrolled up.
import { LoadingOutlined, RobotOutlined, ThunderboltOutlined, UserOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';

import { useEffectEvent } from '../../../../lib/useEffectEvent';
import type { ChatMessage } from '../../chatMessages';
import type { ConversationFailure } from '../../hooks/useAgentConversation';
import { renderMessage, type RenderContext } from './builtinRenderers';

export const SCROLL_AWAY_DISTANCE = 100;

export interface ChatBoxProps extends RenderContext {
  messages: ChatMessage[];
  workflowType?: string;
  /** Why the stream failed, if it did: the error bar names that cause. */
  error?: ConversationFailure | null;
  /** The stream stopped before the run ended: what arrived stays, and the user may refresh. */
  stopped?: boolean;
  onRetry?: () => void;
  footer?: ReactNode;
  input?: ReactNode;
}

// The error bar's heading and explanation for each cause. A status the service answered with is
// named with its own notice where there is one (no permission, usage limit), and always by number.
function failureTexts(failure: ConversationFailure, t: TFunction): { title: string; detail: string } {
  if (failure.kind === 'network') return { title: t('inspiration.chat.networkError'), detail: t('inspiration.chat.networkErrorDesc') };
  if (failure.kind === 'unreadable') return { title: t('inspiration.chat.unreadable'), detail: t('inspiration.chat.unreadableDesc') };
  const { status } = failure;
  const notice =
    status === 403 ? t('common.notification.networkError403') : status === 429 ? t('common.notification.networkError429') : '';
  const detail = notice
    ? t('inspiration.chat.serviceStatusNotice', { notice, status })
    : t('inspiration.chat.serviceStatus', { status });
  return { title: t('inspiration.chat.serviceFailed'), detail };
}

export function ChatBox({ messages, workflowType, error, stopped, onRetry, footer, input, onAnswer }: ChatBoxProps) {
  const { t } = useTranslation();
  const list = useRef<HTMLDivElement>(null);
  const firstBatch = useRef(true);
  const [away, setAway] = useState(false);
  const [unseen, setUnseen] = useState(false);

  const toEnd = (smooth: boolean) => {
    const element = list.current;
    if (!element) return;
    if (typeof element.scrollTo === 'function') element.scrollTo({ top: element.scrollHeight, behavior: smooth ? 'smooth' : 'auto' });
    else element.scrollTop = element.scrollHeight;
  };

  // New messages: the first batch jumps to the end; later ones follow there unless the reader has
  // scrolled away at that moment, who is told instead (scrolling away itself tells nothing).
  const arrived = useEffectEvent(() => {
    if (firstBatch.current) {
      firstBatch.current = false;
      toEnd(false);
    } else if (away) {
      setUnseen(true);
    } else {
      toEnd(true);
    }
  });
  useLayoutEffect(() => {
    if (messages.length > 0) arrived();
  }, [messages.length, arrived]);

  useEffect(() => {
    if (!away) setUnseen(false);
  }, [away]);

  const onScroll = () => {
    const element = list.current;
    if (!element) return;
    setAway(element.scrollHeight - element.scrollTop - element.clientHeight > SCROLL_AWAY_DISTANCE);
  };

  const failure = error ? failureTexts(error, t) : null;
  const agentAvatar = workflowType === 'universal_agent_deepseek' ? <ThunderboltOutlined /> : <RobotOutlined />;
  return (
    <div className="tsr-chatbox">
      <div className="tsr-chat-messages" ref={list} onScroll={onScroll} role="log">
        {messages.map((message) => (
          <div key={message.id} className={`tsr-chat-message ${message.role}`} data-status={message.status}>
            <span className="tsr-avatar" aria-hidden="true">
              {message.role === 'user' ? <UserOutlined /> : agentAvatar}
            </span>
            <div className={message.showBubble === false ? 'tsr-chat-plain' : 'tsr-chat-bubble'}>
              {renderMessage(message, { onAnswer })}
              {message.status === 'pending' && message.role === 'user' && <LoadingOutlined className="tsr-pending" aria-hidden="true" />}
              {message.status === 'failed' && <small className="tsr-failed">{t('inspiration.chat.failedToSend')}</small>}
            </div>
          </div>
        ))}
        {footer}
      </div>
      {unseen && (
        <Button className="tsr-new-messages" aria-label={t('inspiration.chat.scrollToEnd')} onClick={() => toEnd(true)}>
          ↓ {t('inspiration.chat.newMessages')}
        </Button>
      )}
      {failure && (
        <div className="tsr-chat-error" role="alert">
          <div className="tsr-chat-error__text">
            <strong>{failure.title}</strong>
            <span>{failure.detail}</span>
          </div>
          <Button onClick={onRetry}>{t('inspiration.chat.refreshRetry')}</Button>
        </div>
      )}
      {stopped && !error && (
        <div className="tsr-chat-error tsr-chat-stopped" role="status">
          <span>{t('inspiration.chat.streamStopped')}</span>
          <Button onClick={onRetry}>{t('inspiration.chat.refreshRetry')}</Button>
        </div>
      )}
      {input}
    </div>
  );
}
