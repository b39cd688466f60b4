// The conversation with the reproduction agent, built from the activity log as its stream is read,
// with this page's own messages kept until the log echoes them.
import { Button, message as toast } from 'antd';
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { tavrixService } from '../../../../api/services';
import { ChatInput } from '../../../../components/agentWorkspace/ChatInput';
import { MarkdownText } from '../../../../entities/markdown';
import { useArtifactDownload } from '../../hooks/useArtifactDownload';
import { useTavrixChat } from '../../hooks/useTavrixChat';
import {
  awaitingQuestion,
  looksLikeMarkdown,
  unwrapMarkdownFence,
  type ActivityEntry,
  type ChatMessage,
  type LocalMessage,
  type TavrixWorkflow,
} from '../../tavrixLogic';

export const NEAR_BOTTOM_PX = 400;

const timeText = (time: number) => {
  const date = new Date(time);
  return `${String(date.getHours()).padStart(2, '0')}:${String(date.getMinutes()).padStart(2, '0')}`;
};

function MessageText({ text }: { text: string }) {
  const unwrapped = unwrapMarkdownFence(text);
  return looksLikeMarkdown(unwrapped) ? <MarkdownText text={unwrapped} /> : <p className="tsr-plain">{unwrapped}</p>;
}

export interface ChatboxProps {
  workflow: TavrixWorkflow;
  logs: ActivityEntry[];
  logsError: string | null;
  /** The activity stream stopped while the run goes on: the chat stays, with a way to follow again. */
  logsStopped?: boolean;
  onRetryLogs: () => void;
  onRetryExperiment: () => void;
}

let localCounter = 0;

export function Chatbox({ workflow, logs, logsError, logsStopped, onRetryLogs, onRetryExperiment }: ChatboxProps) {
  const { t } = useTranslation();
  const [local, setLocal] = useState<LocalMessage[]>([]);
  const [hint, setHint] = useState(false);
  const sendingOption = useRef<string | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const loadedOnce = useRef(false);
  const taskId = workflow.runTask?.id;
  const runStatus = workflow.runStatus;
  const artifacts = useArtifactDownload(taskId);

  const messages = useTavrixChat(logs, local, runStatus);
  const canSend = runStatus === 'running' && logs.length > 0;

  useLayoutEffect(() => {
    const element = list.current;
    if (!element || messages.length === 0) return;
    if (!loadedOnce.current) {
      loadedOnce.current = true;
      element.scrollTop = element.scrollHeight;
      return;
    }
    const distance = element.scrollHeight - element.scrollTop - element.clientHeight;
    if (distance <= NEAR_BOTTOM_PX) element.scrollTo?.({ top: element.scrollHeight, behavior: 'smooth' });
    else setHint(true);
  }, [messages.length]);

  useEffect(() => {
    if (!taskId) return;
    setLocal([]);
  }, [taskId]);

  const addLocal = (text: string, questionId?: string) => {
    const entry: LocalMessage = { id: `local-${(localCounter += 1)}`, text, time: Date.now(), questionId };
    setLocal((current) => [...current, entry]);
    return entry.id;
  };
  const markFailed = (id: string) => setLocal((current) => current.map((entry) => (entry.id === id ? { ...entry, failed: true } : entry)));

  /** Sends a typed message; false when there is no task to send it to (the text stays). */
  const send = (text: string): boolean => {
    if (!canSend) return false;
    if (!taskId) {
      void toast.error(t('tavrix.chat.noTask'));
      return false;
    }
    const question = awaitingQuestion(messages);
    const id = addLocal(text, question?.questionId);
    void deliver(taskId, text, question, id);
    return true;
  };

  const deliver = async (task: string, text: string, question: ChatMessage | undefined, id: string) => {
    try {
      if (question?.questionId) await tavrixService.respondToQuestion(task, question.questionId, { [question.questionText ?? question.text]: text });
      else await tavrixService.interruptTask(task, text);
    } catch {
      markFailed(id);
      void toast.error(t('tavrix.chat.sendFailed'));
    }
  };

  const answer = async (question: ChatMessage, label: string) => {
    if (runStatus !== 'running' || question.answered || !question.questionId) return;
    const key = `${question.questionId}\u0000${label}`;
    if (sendingOption.current === key) return;
    if (!taskId) {
      void toast.error(t('tavrix.chat.noTask'));
      return;
    }
    sendingOption.current = key;
    const id = addLocal(label, question.questionId);
    try {
      await tavrixService.respondToQuestion(taskId, question.questionId, { [question.questionText ?? question.text]: label });
    } catch {
      markFailed(id);
      void toast.error(t('tavrix.chat.sendFailed'));
    } finally {
      sendingOption.current = null;
    }
  };

  if (logsError) {
    return (
      <section className="tsr-tavrix-chat" role="alert">
        <p>{t('tavrix.chat.logsFailed')}</p>
        <Button onClick={onRetryLogs}>{t('tavrix.chat.logsRetry')}</Button>
      </section>
    );
  }

  const render = (item: ChatMessage) => {
    if (item.kind === 'welcome') return <p>{t('tavrix.chat.welcome')}</p>;
    if (item.kind === 'closing')
      return (
        <p>
          {item.retry ? t('tavrix.chat.failed') : t('tavrix.chat.completed')}
          {item.retry && (
            <Button type="link" onClick={onRetryExperiment}>
              {t('tavrix.chat.retry')}
            </Button>
          )}
        </p>
      );
    if (item.kind === 'question')
      return (
        <div className="tsr-question-card" data-answered={item.answered ? 'true' : 'false'}>
          <header>
            <span aria-hidden="true">❓</span> {item.header}
          </header>
          <MarkdownText text={item.text} />
          {item.options && (
            <ol className="tsr-question-options">
              {item.options.map((option, index) => (
                <li key={option.label}>
                  <button type="button" disabled={item.answered || runStatus !== 'running'} onClick={() => void answer(item, option.label)}>
                    {`${String.fromCharCode(65 + index)}. `}
                    <strong>{option.label}</strong>
                    {option.description && <small> {option.description}</small>}
                  </button>
                </li>
              ))}
            </ol>
          )}
        </div>
      );
    return <MessageText text={item.text} />;
  };

  return (
    <section className="tsr-tavrix-chat">
      <div
        ref={list}
        className="tsr-chat-list"
        onScroll={(event) => {
          const element = event.currentTarget;
          if (element.scrollHeight - element.scrollTop - element.clientHeight <= NEAR_BOTTOM_PX) setHint(false);
        }}
      >
        {messages.map((item) => (
          <article
            key={item.id}
            className={`tsr-chat-message tsr-chat-${item.role}`}
            data-kind={item.kind}
            data-pending={item.pending ? 'true' : undefined}
            data-failed={item.failed ? 'true' : undefined}
          >
            {render(item)}
            <time>{timeText(item.time)}</time>
          </article>
        ))}
        {runStatus === 'done' && (
          <article className="tsr-report-card">
            <h3>{t('tavrix.chat.reportTitle')}</h3>
            <p>{t('tavrix.chat.reportDesc')}</p>
            <Button type="primary" disabled={artifacts.busy} onClick={() => void artifacts.download()}>
              {t('tavrix.chat.download')}
            </Button>
          </article>
        )}
      </div>
      {logsStopped && (
        <p role="status" className="tsr-chat-stopped">
          {t('tavrix.chat.logsStopped')} <Button onClick={onRetryLogs}>{t('tavrix.chat.logsRetry')}</Button>
        </p>
      )}
      {hint && (
        <button
          type="button"
          className="tsr-new-messages"
          onClick={() => {
            list.current?.scrollTo?.({ top: list.current.scrollHeight, behavior: 'smooth' });
            setHint(false);
          }}
        >
          {t('tavrix.chat.newMessages')}
        </button>
      )}
      <ChatInput
        placeholder={t('tavrix.chat.placeholder')}
        labelledByPlaceholder
        disabled={!canSend}
        maxRows={6}
        onSend={send}
        sendLabel={t('tavrix.chat.send')}
        sendText="➤"
      />
    </section>
  );
}
