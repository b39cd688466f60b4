// What one "data: " line of a service stream says, parsed once. The service sends a run record
// ("[PENDING]:" and its JSON) when it starts a run it keeps going on its side, an end record
// ("[DONE]:" and its JSON) when that run is over, a replay of stored records ({"history": [...]}),
// plain JSON records, and on some streams plain text (command output, progress lines).

const DATA_PREFIX = 'data: ';
const PENDING_PREFIX = '[PENDING]:';
const DONE_PREFIX = '[DONE]:';
const PENDING_MARK = '[PENDING]';
const DONE_MARK = '[DONE]';

/** The JSON of a run record: the session (`uuid`) and its run (`run_id`). */
export interface PendingRunRecord {
  uuid: string;
  run_id?: string;
  runId?: string;
  category?: string;
  [member: string]: unknown;
}

/** The JSON of an end record. */
export interface DoneRecord {
  uuid?: unknown;
  run_id?: unknown;
  [member: string]: unknown;
}

/**
 * One stream line. `payload` is the line's text after "data: " (trimmed); `text` is a record's
 * JSON after its mark; `run`/`done` are that JSON as an object, or null when it is not one.
 */
export type StreamEvent =
  | { kind: 'pending'; payload: string; text: string; run: PendingRunRecord | null }
  | { kind: 'done'; payload: string; text: string; done: DoneRecord | null }
  | { kind: 'history'; payload: string; record: { history: unknown[]; [member: string]: unknown } }
  | { kind: 'record'; payload: string; record: unknown }
  | { kind: 'text'; payload: string };

/** The payload of a "data: " line, or null for every other line and for empty payloads. */
export function parseSseLine(line: string): string | null {
  if (!line.startsWith(DATA_PREFIX)) return null;
  const payload = line.slice(DATA_PREFIX.length).trim();
  return payload === '' ? null : payload;
}

const jsonOf = (text: string): { ok: true; value: unknown } | { ok: false } => {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
};

const isRecord = (value: unknown): value is Record<string, unknown> =>
  !!value && typeof value === 'object' && !Array.isArray(value);

/** The event of one stream payload (the text after "data: "). */
export function parsePayload(payload: string): StreamEvent {
  if (payload.startsWith(PENDING_MARK)) {
    const text = payload.slice(PENDING_PREFIX.length);
    const parsed = jsonOf(text.trim());
    const run = parsed.ok && isRecord(parsed.value) ? (parsed.value as PendingRunRecord) : null;
    return { kind: 'pending', payload, text, run };
  }
  if (payload.startsWith(DONE_MARK)) {
    const text = payload.slice(DONE_PREFIX.length);
    const parsed = jsonOf(text.trim());
    const done = parsed.ok && parsed.value && typeof parsed.value === 'object' ? (parsed.value as DoneRecord) : null;
    return { kind: 'done', payload, text, done };
  }
  const parsed = jsonOf(payload);
  if (!parsed.ok) return { kind: 'text', payload };
  const record = parsed.value;
  if (isRecord(record) && Array.isArray(record.history)) {
    return { kind: 'history', payload, record: record as { history: unknown[] } };
  }
  return { kind: 'record', payload, record };
}

/** The event of one stream line, or null for lines that carry none (comments, other fields). */
export function parseStreamLine(line: string): StreamEvent | null {
  const payload = parseSseLine(line);
  return payload === null ? null : parsePayload(payload);
}

/** Whether a text is a run or end record (some streams hand records on as text). */
export const isRunRecordText = (text: unknown): boolean =>
  typeof text === 'string' && (text.startsWith(PENDING_MARK) || text.startsWith(DONE_MARK));

const LOOSE_DONE_MARK = /^\s*\[done\]:/i;

/**
 * The text after an end mark written in any case and after leading blanks ("[done]:",
 * "  [Done]:"), else null. The scholar answers take such texts as end records, and a question
 * that reads as one is not sent; the other streams take only the exact mark.
 */
export function doneRecordText(text: string): string | null {
  const mark = LOOSE_DONE_MARK.exec(text);
  return mark ? text.slice(mark[0].length) : null;
}

/** A run going on at the service, as the running-runs book keeps it under its session. */
export interface BookedRun {
  session: string;
  record: PendingRunRecord;
}

/**
 * The run a run record books as going on at the service: one with a session, and not a guided
 * example (the service does not keep those going). The record gains `runId`.
 */
export function bookableRun(event: StreamEvent): BookedRun | null {
  if (event.kind !== 'pending' || !event.run) return null;
  const { run } = event;
  if (!run.uuid || run.category === 'onboarding') return null;
  return { session: String(run.uuid), record: { ...run, runId: run.run_id } };
}

/** The session an end record ends, or null when it names none. */
export function doneSessionOf(event: StreamEvent): string | null {
  if (event.kind !== 'done' || !event.done) return null;
  const { uuid } = event.done;
  return uuid ? String(uuid) : null;
}

/** The run id of a run record, else null. */
export function pendingRunIdOf(event: StreamEvent): string | null {
  if (event.kind !== 'pending' || !event.run) return null;
  const runId = event.run.run_id;
  return runId !== undefined && runId !== null ? String(runId) : null;
}
