// The reproduction chat of a growing activity log. The workflow hook hands over a new list on each
// stream read that keeps the earlier entries and adds the read's ones at its end; only those are
// turned into messages. Any other list (a new stream, a retry that emptied it) starts over.
import { useMemo, useRef } from 'react';

import { ChatLog, type ActivityEntry, type ChatMessage, type LocalMessage, type RunStatus } from '../tavrixLogic';

interface Consumed {
  chat: ChatLog;
  source: readonly ActivityEntry[];
}

/** Whether `logs` is `source` with entries added at its end. */
function extendsList(source: readonly ActivityEntry[], logs: readonly ActivityEntry[], length: number): boolean {
  if (logs.length < length) return false;
  if (length === 0) return true;
  return logs[0] === source[0] && logs[length - 1] === source[length - 1];
}

/** Appends what `logs` adds since the last call, or starts over; appending again is a no-op. */
export function advanceChat(state: Consumed | null, logs: readonly ActivityEntry[], now: number): Consumed {
  const next = state && extendsList(state.source, logs, state.chat.length) ? state : { chat: new ChatLog(), source: logs };
  if (logs.length > next.chat.length) next.chat.append(logs.slice(next.chat.length), now);
  next.source = logs;
  return next;
}

export function useTavrixChat(logs: readonly ActivityEntry[], local: readonly LocalMessage[], runStatus: RunStatus | undefined): ChatMessage[] {
  const consumed = useRef<Consumed | null>(null);
  return useMemo(() => {
    consumed.current = advanceChat(consumed.current, logs, Date.now());
    return consumed.current.chat.view(local, runStatus);
  }, [logs, local, runStatus]);
}
