// The agent conversation of the detail page: live for the owner, a step-by-step replay for others.
import { SendOutlined } from '@ant-design/icons';
import { Button, message as toast } from 'antd';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { inspirationService } from '../../../api/services';
import type { QuestionOption } from '../../../components/agentWorkspace/activity';
import { ChatInput } from '../../../components/agentWorkspace/ChatInput';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import type { ChatMessage } from '../chatMessages';
import { SEND_TIMEOUT, useAgentConversation } from '../hooks/useAgentConversation';
import { SETTLED } from '../hooks/useInspirationWorkflow';
import { useStartInspiration } from '../hooks/useStartInspiration';
import { farewellsIn, greetingsIn, pickRandom, startingLineIn, stoppedLineIn } from '../agentLines';
import { ChatBox } from './chatView/ChatBox';

export const REPLAY_STEP = 500;
const CHAT_INPUT_LIMIT = 1000;

export interface ChatboxProps {
  workflowId: string;
  taskId?: string | null;
  status?: string | null;
  isOwner: boolean;
  workflowType?: string;
  /** Called when the activity stream stopped while the run went on (the page asks for the workflow again). */
  onStreamStopped?: () => void;
}

const localText = (text: string, role: ChatMessage['role'] = 'system', extra: Partial<ChatMessage> = {}): ChatMessage => ({
  id: `local-${Date.now()}-${Math.random().toString(36).slice(2, 8)}`,
  role,
  contentType: 'text',
  content: { text },
  status: 'sent',
  timestamp: Date.now(),
  ...extra,
});

export function Chatbox({ workflowId, taskId, status, isOwner, workflowType, onStreamStopped }: ChatboxProps) {
  const { t, i18n } = useTranslation();
  const statusNow = useRef(status);
  statusNow.current = status;
  // The record tells a run that ended from a connection that was cut; a settled run is not asked again.
  const conversation = useAgentConversation(workflowId, () => {
    if (!SETTLED.includes(String(statusNow.current))) onStreamStopped?.();
  });
  const { startInspiration } = useStartInspiration();
  const [uploading, setUploading] = useState(false);
  const [revealed, setRevealed] = useState(0);
  const previousStatus = useRef(status);
  const language = i18n.language;
  const greeting = useMemo(() => pickRandom(greetingsIn(language)), [language]);

  // The farewell follows the end of a run that was seen running (once: the status seen is kept).
  const { addLocal } = conversation;
  useEffect(() => {
    if (previousStatus.current === 'running' && status === 'done') {
      addLocal(localText(pickRandom(farewellsIn(language))));
      addLocal(localText(stoppedLineIn(language), 'system', { timestamp: Date.now() + 1 }));
    }
    previousStatus.current = status;
  }, [status, language, addLocal]);

  const send = async (text: string) => {
    const local = localText(text, 'user', { status: 'pending', localGenerate: true });
    conversation.addLocal(local);
    if (!taskId) {
      void toast.error(t('inspiration.chat.taskIdMissing'));
      conversation.setStatus(local.id, 'failed');
      return;
    }
    const timer = setTimeout(() => conversation.setStatus(local.id, 'failed'), SEND_TIMEOUT);
    try {
      await inspirationService.sendMessage(taskId, text);
      conversation.setStatus(local.id, 'sent');
    } catch {
      void toast.error(t('inspiration.requestFailed'));
      conversation.setStatus(local.id, 'failed');
    } finally {
      clearTimeout(timer);
    }
  };
  const sendRef = useRef(send);
  sendRef.current = send;

  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe<string>(EVENT_BUS_KEY.sendInspirationMessage, (text) => {
      if (typeof text === 'string' && text.trim()) void sendRef.current(text.trim());
    });
    return () => subscription.unsubscribe();
  }, []);

  const answer = async (question: ChatMessage, option: QuestionOption) => {
    if (!taskId) {
      void toast.error(t('inspiration.chat.taskIdMissing'));
      return;
    }
    const questionText = String(question.content.question ?? '');
    conversation.markAnswered(question.id, [option.label]);
    conversation.addLocal(localText(option.label, 'user', { localGenerate: true }));
    try {
      await inspirationService.answerQuestion(taskId, String(question.content.questionId ?? ''), { [questionText]: option.label });
    } catch {
      void toast.error(t('inspiration.requestFailed'));
    }
  };

  const upload = async (file: File) => {
    setUploading(true);
    try {
      await inspirationService.uploadFile(workflowId, file);
      void toast.success(t('inspiration.chat.uploaded'));
    } catch {
      void toast.error(t('inspiration.chat.uploadFailed'));
    } finally {
      setUploading(false);
    }
  };

  // Replays reveal the conversation one message at a time.
  const total = conversation.messages.length;
  useEffect(() => {
    if (isOwner || revealed >= total) return;
    const timer = setTimeout(() => setRevealed((count) => count + 1), REPLAY_STEP);
    return () => clearTimeout(timer);
  }, [isOwner, revealed, total]);

  let shown = isOwner ? conversation.messages : conversation.messages.slice(0, revealed);
  if (status === 'pending' && shown.length === 0) {
    shown = [
      { ...localText(greeting), id: 'greeting' },
      { ...localText(startingLineIn(language)), id: 'starting' },
    ];
  }
  const last = shown[shown.length - 1];
  const thinking = status === 'running' && last?.role === 'user' && last.status === 'sent';
  const replayDone = !isOwner && revealed >= total;

  const footer = (
    <>
      {thinking && <div className="tsr-chat-thinking">{t('inspiration.chat.thinking')}</div>}
      {isOwner && status === 'pending' && !conversation.error && (
        <div className="tsr-agent-starting">
          <strong>{t('inspiration.chat.agentStarting')}</strong>
          <span>{t('inspiration.chat.pleaseWait')}</span>
        </div>
      )}
      {!isOwner && (
        <div className="tsr-replay-actions">
          {!replayDone && <Button onClick={() => setRevealed(total)}>{t('inspiration.chat.fastForward')}</Button>}
          {replayDone && (
            <Button type="primary" onClick={() => void startInspiration(undefined, 'universal_agent_deepseek')}>
              {t('inspiration.chat.startDeepseekAgent')}
            </Button>
          )}
          <Button onClick={() => void startInspiration(undefined, 'universal_agent')}>{t('inspiration.chat.startMyAgent')}</Button>
        </div>
      )}
    </>
  );

  const canType = isOwner && status === 'running';
  return (
    <ChatBox
      messages={shown}
      workflowType={workflowType}
      error={conversation.error}
      stopped={conversation.stopped && !SETTLED.includes(String(status))}
      onRetry={conversation.retry}
      onAnswer={isOwner ? (question, option) => void answer(question, option) : undefined}
      footer={footer}
      input={
        <ChatInput
          placeholder={isOwner ? t('inspiration.chat.placeholder') : t('inspiration.chat.lockedPlaceholder')}
          disabled={!canType}
          maxRows={8}
          limit={CHAT_INPUT_LIMIT}
          onSend={(text) => void send(text)}
          sendLabel={t('inspiration.chat.send')}
          sendIcon={<SendOutlined />}
          attach={
            isOwner ? { label: t('inspiration.chat.attachFile'), disabled: uploading, onFile: (file) => void upload(file) } : undefined
          }
        />
      }
    />
  );
}
