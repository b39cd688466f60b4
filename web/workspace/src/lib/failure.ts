// What a failed request thunk rejects with, how a view turns that into a text, and which failures
// the window's network notice still has to tell.
import { createAsyncThunk } from '@reduxjs/toolkit';

import type { failures } from '../i18n/locales/en/failures';

/** A key under `failures` in the locale files. */
export type FailureCode = keyof typeof failures;

/**
 * A thunk's rejection: the code, which the view shows in the window's language, and what the
 * service (or a native command) said about it. `message` is the caught error's message as it came
 * (for a refusal of the service its error object as JSON text, which callers may parse for its
 * code); `serviceMessage` is the service's own message. The view shows the service's message (else
 * `message`) beside the code's text only when it reads as a sentence for people (`plainDetail`).
 */
export interface Failure {
  code: FailureCode;
  message?: string;
  serviceMessage?: string;
  /** The HTTP status the service answered with, when it answered one. */
  status?: number;
  /** The service's own error code (an HTTP-like status or a code such as 4031001). */
  serviceCode?: number | string;
  /** The network notice this failure raised (see `claimFailure`). */
  notice?: number;
  /** The service refused the session and it ended: the session's end notice tells the user. */
  sessionEnded?: boolean;
}

export type RejectFailure = { rejectValue: Failure };

/**
 * What the request client's failures carry beside their message (api/request.ts): the answer's
 * status, the service's error code and message, and the network notice the failure raised.
 */
export interface ServiceFailureFields {
  status?: number;
  serviceCode?: number | string;
  serviceMessage?: string;
  notice?: number;
  sessionEnded?: boolean;
}

export const failure = (code: FailureCode, message?: string | null): Failure =>
  message ? { code, message } : { code };

/** Whether a value is a thunk's `Failure` (a rejection payload, or one thrown on). */
export const isFailure = (value: unknown): value is Failure =>
  !!value && typeof value === 'object' && typeof (value as { code?: unknown }).code === 'string';

const fieldsOf = (error: unknown): ServiceFailureFields =>
  error && typeof error === 'object' ? (error as ServiceFailureFields) : {};

/**
 * The failure of a caught error: its message, and from a failure of the request client the
 * service's own message, the status, the service's code and the notice it raised.
 */
export function failureOf(error: unknown, code: FailureCode): Failure {
  const { status, serviceCode, serviceMessage, notice, sessionEnded } = fieldsOf(error);
  const value = failure(code, error instanceof Error ? error.message : undefined);
  if (typeof serviceMessage === 'string' && serviceMessage && serviceMessage !== value.message) value.serviceMessage = serviceMessage;
  if (typeof status === 'number') value.status = status;
  if (typeof serviceCode === 'number' || typeof serviceCode === 'string') value.serviceCode = serviceCode;
  if (typeof notice === 'number') value.notice = notice;
  if (sessionEnded === true) value.sessionEnded = true;
  return value;
}

// What engines, parsers and the client itself say when a request went wrong: words for the log,
// never for the user. Together with the HTTP reason phrases they are never shown as a detail.
const MACHINE_WORDS = [
  /^(failed to fetch|load failed|networkerror when|network error|request failed|sse\b)/i,
  /\bjson\b|unexpected (token|end)|is not valid|position \d+/i,
  /\b\w*(error|exception):/i,
  /\b[A-Z]\w*(Error|Exception)\b/,
  /aborted|timed out|econn|etimedout|enotfound/i,
];
const REASON_PHRASES = new Set(
  [
    'bad request', 'unauthorized', 'forbidden', 'not found', 'method not allowed', 'request timeout', 'conflict',
    'payload too large', 'unprocessable entity', 'too many requests', 'internal server error', 'not implemented',
    'bad gateway', 'service unavailable', 'gateway timeout', 'accepted', 'no content',
  ],
);
// A script without letter case (Chinese, Japanese, Korean): its sentences begin with no capital.
const CASELESS_SCRIPT = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}]/u;

/**
 * Whether a text is words for machines, never shown to the user: empty, longer than one line of
 * 300 characters, markup or JSON (braces, brackets, angle brackets, backticks), an address, an
 * HTTP reason phrase, or what a transport, a parser or the client says ("Failed to fetch",
 * "Unexpected token ...", "Request failed", "TypeError: ...").
 */
export function isMachineWords(text: string): boolean {
  const line = text.trim();
  if (!line || line.length > 300 || /[\r\n{}[\]<>`]|:\/\//.test(line)) return true;
  if (REASON_PHRASES.has(line.replace(/[.!]$/, '').toLowerCase())) return true;
  return MACHINE_WORDS.some((words) => words.test(line));
}

/**
 * The text when it reads as a sentence for people, else undefined: words not for machines
 * (`isMachineWords`) that begin with a capital letter and hold at least two words, or are written
 * in a script without capitals (such as Chinese). So "Collection name already exists" and a
 * Chinese sentence are shown, while `{"code":500}`, "store unavailable", "Bad Gateway" and
 * "Failed to fetch" are not.
 */
export function plainDetail(text: unknown): string | undefined {
  if (typeof text !== 'string' || isMachineWords(text)) return undefined;
  const line = text.trim();
  if (CASELESS_SCRIPT.test(line)) return line;
  return /^\p{Lu}/u.test(line) && /\p{L}+\s+\p{L}/u.test(line) ? line : undefined;
}

/**
 * The detail a view may show beside its own text: the service's message (else the failure's own)
 * when it is a sentence.
 */
export const failureDetail = (value: Failure | null | undefined): string | undefined =>
  plainDetail(value?.serviceMessage ?? value?.message);

type Translate = (key: string) => string;

/**
 * The text a view shows for a rejection: the code's text in the window's language, followed by the
 * service's message when that is a sentence; an empty text when there is none.
 */
export function failureText(t: Translate, value: Failure | null | undefined): string {
  if (!value) return '';
  const text = t(`failures.${value.code}`);
  const detail = failureDetail(value);
  return detail && detail !== text ? `${text}${t('errors.detailSeparator')}${detail}` : text;
}

/** A thunk over one service call: its answer, or the failure with the given code. */
export function serviceThunk<Arg, Result = unknown>(type: string, code: FailureCode, call: (arg: Arg) => Promise<unknown>) {
  return createAsyncThunk<Result, Arg, RejectFailure>(type, async (arg, { rejectWithValue }) => {
    try {
      return (await call(arg)) as Result;
    } catch (error) {
      return rejectWithValue(failureOf(error, code));
    }
  });
}

// One failure, one notice. A failed request raises the window's network notice (the layout's
// handler, components/useNetworkErrorHandler.ts), which waits until the task that saw the failure
// has run: the code that caught the failure (a thunk's caller, a catch block, a stream's onError)
// runs first, in the same task, and when it tells the user of the failure itself in a notice of
// its own (a toast, the upload shelf) it claims the failure, and the network notice is not shown.
// A failure no one claims keeps the network notice, so a screen that only shows "Failed to load"
// and Retry gets the notice that names the cause.

/** Notices raised and not yet shown or dropped, by id: whether the failure was claimed. */
const pendingNotices = new Map<number, boolean>();
// A notice no handler takes (no layout mounted) is forgotten once this many newer ones came.
const PENDING_NOTICES_KEPT = 100;
let lastNoticeId = 0;

/** Registers a network notice a failure raises; the failure carries the id it answers. */
export function raiseFailureNotice(): number {
  lastNoticeId += 1;
  pendingNotices.set(lastNoticeId, false);
  if (pendingNotices.size > PENDING_NOTICES_KEPT) pendingNotices.delete(pendingNotices.keys().next().value as number);
  return lastNoticeId;
}

// A field of a failure, of the failure a settled thunk action carries as its payload, or of the
// one an error wraps as its cause.
const failureField = (value: unknown, key: 'notice' | 'sessionEnded', depth = 0): unknown => {
  if (!value || typeof value !== 'object' || depth > 3) return undefined;
  const own = (value as Record<string, unknown>)[key];
  if (own !== undefined) return own;
  return (
    failureField((value as { payload?: unknown }).payload, key, depth + 1) ??
    failureField((value as { cause?: unknown }).cause, key, depth + 1)
  );
};
const noticeOf = (value: unknown): number | undefined => {
  const id = failureField(value, 'notice');
  return typeof id === 'number' ? id : undefined;
};

/**
 * Whether the failure (the caught error, its `Failure` or the settled thunk action) ended the
 * session: the session's end notice tells the user, so the screen tells nothing more.
 */
export const endedSession = (value: unknown): boolean => failureField(value, 'sessionEnded') === true;

/**
 * Says that the caller tells the user of this failure itself, in a notice of its own, so the
 * window's network notice for it is not shown. Takes the caught error, its `Failure` or the settled
 * thunk action that carries it (or an error that wraps one as its `cause`); anything else is left
 * alone. Answers the value, so a call can wrap it: `message.error(failureText(t, claimFailure(f)))`.
 */
export function claimFailure<T>(value: T): T {
  const id = noticeOf(value);
  if (id !== undefined && pendingNotices.has(id)) pendingNotices.set(id, true);
  return value;
}

/**
 * Settles a raised notice when its handler is about to show it: whether it is still to be shown
 * (no one claimed its failure). A notice without an id (an event from elsewhere) is shown.
 */
export function takeFailureNotice(id: number | undefined): boolean {
  if (id === undefined) return true;
  const claimed = pendingNotices.get(id);
  pendingNotices.delete(id);
  return claimed === false;
}
