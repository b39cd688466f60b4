// The conversation of one agent workflow: its activity stream turned into messages, plus the
// messages typed here until the stream echoes them. A stream that ends without its end record, or
// stops delivering, leaves what arrived in place and is reported as stopped; nothing reconnects on
// its own (the user refreshes), and the workflow's own record says whether its run had ended anyway.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { STREAM_IDLE_MESSAGE, STREAM_UNREADABLE_MESSAGE, statusOf } from '../../../api';
import { useEffectEvent } from '../../../lib/useEffectEvent';
import { ACTIVITY_UNREADABLE_MESSAGE, inspirationService, isRunRecordEntry } from '../../../api/services';
import { eventToMessages, mergeMessages, type ActivityEvent, type ChatMessage } from '../chatMessages';

export const SEND_TIMEOUT = 30_000;

/**
 * Why the stream failed: the service answered with a failure status, it answered with something
 * that is no activity stream, or no answer came through (the connection failed or was cut).
 */
export type ConversationFailure =
  | { kind: 'status'; status: number }
  | { kind: 'unreadable' }
  | { kind: 'network' };

function failureOf(error: Error): ConversationFailure {
  const status = statusOf(error);
  if (status !== undefined) return { kind: 'status', status };
  if (error.message === STREAM_UNREADABLE_MESSAGE || error.message === ACTIVITY_UNREADABLE_MESSAGE) return { kind: 'unreadable' };
  return { kind: 'network' };
}

/** `onStopped` is told when the stream stopped before its end record (the page asks for the workflow again). */
export function useAgentConversation(workflowId: string | undefined, onStopped?: () => void) {
  const { t, i18n } = useTranslation();
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [error, setError] = useState<ConversationFailure | null>(null);
  const [stopped, setStopped] = useState(false);
  const ended = useRef(onStopped);
  ended.current = onStopped;
  const [generation, setGeneration] = useState(0);
  const queue = useRef<ChatMessage[]>([]);
  const flushScheduled = useRef(false);
  // The labels follow the language without restarting the stream.
  const fileModeLabel = useEffectEvent((mode: string) => {
    const key = `inspiration.detail.fileMode.${mode}`;
    return i18n.exists(key) ? t(key) : null;
  });

  // Events arrive much faster than the page can draw: they are merged in one batch per task turn.
  const enqueue = useCallback((incoming: ChatMessage[]) => {
    if (incoming.length === 0) return;
    queue.current.push(...incoming);
    if (flushScheduled.current) return;
    flushScheduled.current = true;
    setTimeout(() => {
      flushScheduled.current = false;
      const batch = queue.current;
      queue.current = [];
      setMessages((current) => mergeMessages(current, batch));
    }, 0);
  }, []);

  useEffect(() => {
    if (!workflowId) return;
    const controller = new AbortController();
    setMessages([]);
    setError(null);
    setStopped(false);
    queue.current = [];
    let index = 0;
    void inspirationService.subscribeActivities(
      workflowId,
      {
        onMessage: (event) => {
          // The end record ends the stream; it is no message.
          if (isRunRecordEntry(event)) return;
          const messages = eventToMessages((event ?? {}) as ActivityEvent, { index, now: Date.now(), fileModeLabel });
          index += 1;
          enqueue(messages);
        },
        onTaskUpdate: () => {
          index += 1;
        },
        onError: (failure) => {
          if (failure.message !== STREAM_IDLE_MESSAGE) setError(failureOf(failure));
          else {
            setStopped(true);
            ended.current?.();
          }
        },
      },
      controller.signal,
    ).then((result) => {
      if (controller.signal.aborted || !result || result.outcome !== 'ended' || result.doneReceived) return;
      setStopped(true);
      ended.current?.();
    });
    return () => controller.abort();
  }, [workflowId, generation, enqueue, fileModeLabel]);

  const retry = useCallback(() => setGeneration((value) => value + 1), []);

  const addLocal = useCallback((message: ChatMessage) => setMessages((current) => mergeMessages(current, [message])), []);

  const setStatus = useCallback((id: string, status: ChatMessage['status']) => {
    setMessages((current) => current.map((message) => (message.id === id ? { ...message, status } : message)));
  }, []);

  const markAnswered = useCallback((questionMessageId: string, answers: string[]) => {
    setMessages((current) =>
      current.map((message) =>
        message.id === questionMessageId ? { ...message, content: { ...message.content, isAnswered: true, selectedAnswers: answers } } : message,
      ),
    );
  }, []);

  return { messages, error, stopped, retry, addLocal, setStatus, markAnswered };
}
