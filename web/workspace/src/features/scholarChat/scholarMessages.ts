// The task records of the scholar Q&A stream: their names, and the values read off one message.

export const ScholarTaskName = {
  LOOP_START: 'loop_start',
  LOOP_END: 'loop_end',
  THINKING_START: 'scholar_qa_thinking_start',
  THINKING_END: 'scholar_qa_thinking_end',
  SEARCH_START: 'scholar_qa_search_start',
  SEARCH_END: 'scholar_qa_search_end',
  READING_START: 'scholar_qa_read_start',
  READING_END: 'scholar_qa_read_end',
  QA_OUTPUT_STREAM: 'scholar_qa_output_stream',
  SQMD_OUTPUT_STREAM: 'scholar_qa_sqmd_output_stream',
  QA_OUTPUT: 'scholar_qa_output',
  SQMD_OUTPUT: 'scholar_qa_sqmd_output',
  EVIDENCE: 'scholar_qa_evidence',
  MODEL_REJECT: 'scholar_qa_no_answer',
  SENSITIVE_WORD: 'sensitive-word-error',
} as const;

export type ScholarTaskName = (typeof ScholarTaskName)[keyof typeof ScholarTaskName];

const TASK_NAMES: ReadonlySet<string> = new Set(Object.values(ScholarTaskName));

/** Streamed answer pieces: storage keeps the text joined so far instead of every piece. */
export const STREAM_TASK_NAMES: ReadonlySet<string> = new Set([
  ScholarTaskName.QA_OUTPUT_STREAM,
  ScholarTaskName.SQMD_OUTPUT_STREAM,
]);

export type TaskData = Record<string, unknown>;

export interface ScholarMetaEntry {
  name?: string;
  round?: unknown;
  timestamp?: number;
  data?: TaskData;
  [member: string]: unknown;
}

export interface ScholarMessageData {
  action?: unknown;
  content?: unknown;
  metadata?: ScholarMetaEntry[] | ScholarMetaEntry;
  error?: unknown;
  show?: unknown;
}

export interface ScholarMessage {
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
  data?: ScholarMessageData;
  [member: string]: unknown;
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === 'object' && !Array.isArray(value);

/** The metadata entries of a message; a single entry reads as a list of one. */
export function metaEntries(message: ScholarMessage | null | undefined): ScholarMetaEntry[] {
  const metadata = message?.data?.metadata;
  if (Array.isArray(metadata)) return metadata.filter(isObject) as ScholarMetaEntry[];
  return isObject(metadata) ? [metadata as ScholarMetaEntry] : [];
}

/** The name of the first metadata entry, which the screens and most selectors go by. */
export const firstMetaName = (message: ScholarMessage | null | undefined): string | undefined => {
  const name = metaEntries(message)[0]?.name;
  return typeof name === 'string' ? name : undefined;
};

export function getScholarTaskName(message: ScholarMessage | null | undefined): ScholarTaskName | undefined {
  const entry = metaEntries(message).find((candidate) => typeof candidate.name === 'string' && TASK_NAMES.has(candidate.name));
  return entry?.name as ScholarTaskName | undefined;
}

export const shouldStoreScholarMessage = (message: ScholarMessage | null | undefined): boolean =>
  getScholarTaskName(message) !== undefined;

const present = (value: unknown) => value !== undefined && value !== null && value !== '';

export function extractRoundId(message: ScholarMessage): string {
  const entry = metaEntries(message).find((candidate) => present(candidate.round));
  if (entry) return String(entry.round);
  if (present(message.parent_id)) return String(message.parent_id);
  return 'default';
}

const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));

export function isLikelySameMessage(a: ScholarMessage | null | undefined, b: ScholarMessage | null | undefined): boolean {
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
export function taskDataOf(messages: readonly ScholarMessage[], name: string): TaskData[] {
  const out: TaskData[] = [];
  for (const message of messages) {
    for (const entry of metaEntries(message)) if (entry.name === name && isObject(entry.data)) out.push(entry.data);
  }
  return out;
}

/** The `data.content` texts of every metadata entry with the task name, joined in order. */
export function collectTaskContents(messages: readonly ScholarMessage[], name: string): string {
  return taskDataOf(messages, name)
    .map((data) => (typeof data.content === 'string' ? data.content : ''))
    .join('');
}

/** The `doc_id` of a streamed piece (empty for a single-document answer). */
export function streamDocId(message: ScholarMessage, name: string): string {
  const entry = metaEntries(message).find((candidate) => candidate.name === name);
  return text(entry?.data?.doc_id);
}

/**
 * Places a message into a stored round list. A streamed piece replaces the last stored piece of
 * the same task name and document and carries the text joined so far, so the stored copy keeps
 * the whole answer in one message; other messages are appended unless they repeat the last one.
 */
export function placeMessage(list: ScholarMessage[], message: ScholarMessage): ScholarMessage[] {
  const name = getScholarTaskName(message);
  if (name && STREAM_TASK_NAMES.has(name)) {
    const docId = streamDocId(message, name);
    let index = -1;
    for (let i = list.length - 1; i >= 0; i -= 1) {
      if (getScholarTaskName(list[i]) === name && streamDocId(list[i], name) === docId) {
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

function withJoinedContent(message: ScholarMessage, name: string, joined: string): ScholarMessage {
  let placed = false;
  const entries: ScholarMetaEntry[] = [];
  for (const entry of metaEntries(message)) {
    if (entry.name !== name) entries.push(entry);
    else if (!placed) {
      placed = true;
      entries.push({ ...entry, data: { ...(entry.data ?? {}), content: joined } });
    }
  }
  return { ...message, data: { ...(message.data ?? {}), metadata: entries } };
}
