// The per-task message tree of the scholar Q&A: no tree of runs but, per session, the messages of
// each round (one question and its answer) in a list keyed by the round's id, the rounds in the
// order they came. A message reports its tasks in the entries of its `data.metadata`; the first
// entry that names a round gives the message's round, else its parent run does.
//
// Live messages are kept as they come. A stored history lists every streamed piece of an answer:
// placed into a round, the pieces of one task and document join into one message carrying the text
// so far, and a message that repeats the last one is dropped.
import { current, isDraft, type Draft } from '@reduxjs/toolkit';

import type { HistoryItem, RoundTree } from './roundsSlice';

export type TaskData = Record<string, unknown>;

export interface TaskMetaEntry {
  name?: string;
  round?: unknown;
  timestamp?: number;
  data?: TaskData;
  [member: string]: unknown;
}

export interface TaskMessageData {
  action?: unknown;
  content?: unknown;
  metadata?: TaskMetaEntry[] | TaskMetaEntry;
  error?: unknown;
  show?: unknown;
}

export interface TaskMessage {
  session_uuid: string;
  session_id?: string;
  run_id?: string;
  parent_id?: string;
  event?: string;
  event_id?: string;
  name?: string;
  task_id?: unknown;
  is_answer?: boolean;
  created_at?: unknown;
  timestamp?: number;
  vote?: unknown;
  in_library?: unknown;
  metadata?: Record<string, unknown>;
  data?: TaskMessageData;
  [member: string]: unknown;
}

export interface TaskSession {
  sessionId: string;
  rounds: Record<string, TaskMessage[]>;
  roundOrder: string[];
  currentRoundId?: string | null;
  latestMessage?: TaskMessage | null;
  latestMessageTs?: number;
}

export const emptyTaskSession = (sessionId: string): TaskSession => ({ sessionId, rounds: {}, roundOrder: [] });

const isObject = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === 'object' && !Array.isArray(value);

const present = (value: unknown) => value !== undefined && value !== null && value !== '';

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/** The metadata entries of a message; a single entry reads as a list of one. */
export function metaEntries(message: TaskMessage | null | undefined): TaskMetaEntry[] {
  const metadata = message?.data?.metadata;
  if (Array.isArray(metadata)) return metadata.filter(isObject) as TaskMetaEntry[];
  return isObject(metadata) ? [metadata as TaskMetaEntry] : [];
}

export function extractRoundId(message: TaskMessage): string {
  const entry = metaEntries(message).find((candidate) => present(candidate.round));
  if (entry) return String(entry.round);
  if (present(message.parent_id)) return String(message.parent_id);
  return 'default';
}

function isLikelySameMessage(a: TaskMessage | null | undefined, b: TaskMessage | null | undefined): boolean {
  if (!a || !b) return false;
  if (present(a.event_id) && present(b.event_id)) return text(a.event_id) === text(b.event_id);
  return (
    text(a.run_id) === text(b.run_id) &&
    text(a.event) === text(b.event) &&
    text(a.parent_id) === text(b.parent_id) &&
    text(a.data?.action) === text(b.data?.action) &&
    text(a.name) === text(b.name)
  );
}

/** The `data` of every metadata entry with the task name, in order, over a list of messages. */
export function taskDataOf(messages: readonly TaskMessage[], name: string): TaskData[] {
  const out: TaskData[] = [];
  for (const message of messages) {
    for (const entry of metaEntries(message)) if (entry.name === name && isObject(entry.data)) out.push(entry.data);
  }
  return out;
}

/** The `data.content` texts of every metadata entry with the task name, joined in order. */
export function collectTaskContents(messages: readonly TaskMessage[], name: string): string {
  return taskDataOf(messages, name)
    .map((data) => (typeof data.content === 'string' ? data.content : ''))
    .join('');
}

/** The `doc_id` of a streamed piece (empty for a single-document answer). */
function streamDocId(message: TaskMessage, name: string): string {
  const entry = metaEntries(message).find((candidate) => candidate.name === name);
  return text(entry?.data?.doc_id);
}

/** Which task a message reports (undefined: none the chat keeps) and which tasks stream pieces. */
export interface TaskRules {
  taskOf(message: TaskMessage): string | undefined;
  streamed: ReadonlySet<string>;
}

function withJoinedContent(message: TaskMessage, name: string, joined: string): TaskMessage {
  let placed = false;
  const entries: TaskMetaEntry[] = [];
  for (const entry of metaEntries(message)) {
    if (entry.name !== name) entries.push(entry);
    else if (!placed) {
      placed = true;
      entries.push({ ...entry, data: { ...(entry.data ?? {}), content: joined } });
    }
  }
  return { ...message, data: { ...(message.data ?? {}), metadata: entries } };
}

/**
 * Places a message into a round list. A streamed piece replaces the last piece of the same task
 * and document and carries the text joined so far, so the list keeps the whole answer in one
 * message; other messages are appended unless they repeat the last one.
 */
export function placeTaskMessage(list: TaskMessage[], message: TaskMessage, rules: TaskRules): TaskMessage[] {
  const name = rules.taskOf(message);
  if (name && rules.streamed.has(name)) {
    const docId = streamDocId(message, name);
    let index = -1;
    for (let i = list.length - 1; i >= 0; i -= 1) {
      if (rules.taskOf(list[i]) === name && streamDocId(list[i], name) === docId) {
        index = i;
        break;
      }
    }
    if (index < 0) return [...list, message];
    const joined = collectTaskContents([list[index]], name) + collectTaskContents([message], name);
    const next = [...list];
    next[index] = withJoinedContent(message, name, joined);
    return next;
  }
  const last = list[list.length - 1];
  if (last && isLikelySameMessage(last, message)) return list;
  return [...list, message];
}

/** One history record as a stream message (null without a metadata object). */
function historyToMessage(record: HistoryItem, sessionId: string): TaskMessage | null {
  const m = record?.metadata;
  if (!isObject(m)) return null;
  const data = isObject(m.data) ? m.data : {};
  return {
    event: m.event as string | undefined,
    data: {
      action: data.action,
      content: data.content,
      metadata: data.metadata as TaskMessageData['metadata'],
      error: data.error,
      show: data.show,
    },
    vote: m.vote,
    in_library: m.in_library,
    event_id: m.event_id as string | undefined,
    name: m.name as string | undefined,
    session_id: text(m.session_id),
    session_uuid: text(m.session_uuid ?? sessionId),
    task_id: m.task_id,
    run_id: text(m.run_id),
    parent_id: text(m.parent_id),
    is_answer: !!m.is_answer,
    created_at: m.created_at,
    metadata: isObject(m.metadata) ? m.metadata : {},
  };
}

function readLiveMessage(data: unknown): TaskMessage | null {
  if (isObject(data)) return data as TaskMessage;
  if (typeof data !== 'string') return null;
  let parsed: unknown = null;
  const line = data.trim();
  if (line) {
    try {
      parsed = JSON.parse(line);
    } catch {
      parsed = null;
    }
  }
  return isObject(parsed) ? (parsed as TaskMessage) : null;
}

/** The list of a round, made empty (and put last in the order) when the session has none yet. */
function roundList(session: Draft<TaskSession>, roundId: string): { list: TaskMessage[]; opened: boolean } {
  const opened = !Array.isArray(session.rounds[roundId]);
  if (opened) {
    session.rounds[roundId] = [];
    if (!session.roundOrder.includes(roundId)) session.roundOrder.push(roundId);
  }
  return { list: session.rounds[roundId] as TaskMessage[], opened };
}

const plain = <T,>(value: T): T => (isDraft(value) ? (current(value as never) as T) : value);

/** A live message as its round took it: `opened` when the round came with it, `at` its time. */
export interface LiveMessage {
  key: string;
  session: TaskSession;
  message: TaskMessage;
  roundId: string;
  opened: boolean;
  at: number;
}

export interface TaskTreeOptions<State> extends TaskRules {
  /** The one session a history page fills (null: none, the page is dropped). */
  historySession(payload: { messages: unknown; uuid?: string | null }, state: State): string | null;
  /** A live message kept in its round. */
  onLive?(state: State, kept: LiveMessage): void;
  /** A history page filed into the session under `key`. */
  onHistory?(state: State, session: TaskSession, key: string): void;
}

/** The scholar Q&A's tree: rounds of task messages (see the top of this file). */
export function taskTree<State>(options: TaskTreeOptions<State>): RoundTree<TaskSession, State> {
  return {
    empty: emptyTaskSession,
    parse(data) {
      const message = readLiveMessage(data);
      return message?.session_uuid ? { session: String(message.session_uuid), record: message } : null;
    },
    stream(session, record, state) {
      const message = record as TaskMessage;
      if (options.taskOf(message) === undefined) return;
      const roundId = extractRoundId(message);
      const { list, opened } = roundList(session, roundId);
      list.push(message);
      session.currentRoundId = roundId;
      const at = Date.now();
      session.latestMessage = message;
      session.latestMessageTs = at;
      options.onLive?.(state, { key: String(message.session_uuid), session, message, roundId, opened, at });
    },
    historySession: (payload, state) => options.historySession(payload, state),
    history(session, group, key) {
      for (const item of group) {
        const message = historyToMessage(item, key);
        if (!message || options.taskOf(message) === undefined) continue;
        const roundId = extractRoundId(message);
        const { list } = roundList(session, roundId);
        // Every round a history names stands in the order, even one whose list was there already.
        if (!session.roundOrder.includes(roundId)) session.roundOrder.push(roundId);
        session.rounds[roundId] = placeTaskMessage(plain(list), message, options);
        session.currentRoundId = roundId;
        session.latestMessage = message;
        session.latestMessageTs = Date.now();
      }
    },
    afterHistory(session, key, state) {
      if (!session.currentRoundId && session.roundOrder.length > 0) {
        session.currentRoundId = session.roundOrder[session.roundOrder.length - 1];
      }
      options.onHistory?.(state, session, key);
    },
    restore() {
      // The Q&A restores through its history.
    },
    takesQuestions: () => false,
    human() {
      // A question gets its round from the first message of its answer.
    },
  };
}
