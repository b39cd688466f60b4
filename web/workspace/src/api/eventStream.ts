// Event streams from the remote paper service: the "data: " lines of a streamed answer, and the
// book of running sessions kept under `tsr_session_todo` ("[PENDING]:" books a run, "[DONE]:"
// unbooks it, and a stream that ends without it releases what it booked).
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import {
  authorizationHeader,
  buildServiceUrl,
  describeServiceError,
  emitNetworkError,
  isAbortError,
  isFormData,
  readErrorBody,
  requestBody,
  setHeader,
  type Headers,
  type ServiceErrorBody,
} from './request';
import { DONE_PREFIX, PENDING_PREFIX, SseLineSplitter, parseSseLine } from './sseLineSplitter';

export interface StreamCallbacks {
  onMessage?: (payload: string) => void;
  onError?: (error: Error) => void;
  onStart?: (text: string) => void;
  onEnd?: (text: string) => void;
}

export interface StreamOptions extends StreamCallbacks {
  headers?: Headers;
  signal?: AbortSignal;
  /**
   * How long the stream may go without a data line before it fails with `STREAM_IDLE_MESSAGE`
   * (comments and keep-alive lines do not count); 0 waits for ever. Default `STREAM_IDLE_TIMEOUT_MS`.
   */
  idleTimeoutMs?: number;
}

/** A stream that sends no data line for this long has stopped delivering and fails. */
export const STREAM_IDLE_TIMEOUT_MS = 180_000;
/** The error of a stream that stopped delivering. */
export const STREAM_IDLE_MESSAGE = 'SSE stream timed out';

export interface StreamRecord extends StreamOptions {
  path: string;
  method?: string;
  data?: unknown;
}

/**
 * How a stream ended: "ended" (the body finished), "failed" (onError was called) or "aborted".
 * `doneReceived` tells whether a "[DONE]:" record came; a stream that ends or fails without one
 * leaves nothing of its own booked as running, and its caller clears its own running state.
 */
export interface StreamOutcome {
  outcome: 'ended' | 'failed' | 'aborted';
  doneReceived: boolean;
}

export interface PendingRunRecord {
  uuid: string;
  run_id?: string;
  runId?: string;
  category?: string;
  [member: string]: unknown;
}

export async function requestSSE(record: StreamRecord): Promise<StreamOutcome> {
  const { path, method = 'POST', data, headers = {}, onMessage, onError, onStart, onEnd, signal } = record;
  const idleLimit = record.idleTimeoutMs ?? STREAM_IDLE_TIMEOUT_MS;
  // Sessions that this stream booked as running and has not seen finish.
  const booked = new Map<string, string | undefined>();
  let doneReceived = false;

  // The request runs under its own controller, so the idle limit can end it without touching the
  // caller's signal (whose abort stays a quiet abort); the caller's abort is passed on.
  const local = new AbortController();
  const passAbort = () => local.abort(signal?.reason);
  if (signal?.aborted) local.abort(signal.reason);
  else signal?.addEventListener('abort', passAbort, { once: true });
  let timedOut = false;
  let idleTimer: ReturnType<typeof setTimeout> | undefined;
  let cancelReader: (() => void) | undefined;
  const stopIdleTimer = () => {
    if (idleTimer !== undefined) clearTimeout(idleTimer);
    idleTimer = undefined;
  };
  const restartIdleTimer = () => {
    stopIdleTimer();
    if (!(idleLimit > 0)) return;
    idleTimer = setTimeout(() => {
      timedOut = true;
      local.abort();
      cancelReader?.();
    }, idleLimit);
  };

  const handleLine = (line: string) => {
    const payload = parseSseLine(line);
    if (payload === null) return;
    restartIdleTimer();
    if (payload.startsWith('[PENDING]')) {
      const run = handlePendingMessage(payload.slice(PENDING_PREFIX.length), onStart);
      if (run) booked.set(run.uuid, run.runId);
    } else if (payload.startsWith('[DONE]')) {
      doneReceived = true;
      const uuid = handleDoneMessage(payload.slice(DONE_PREFIX.length), onEnd);
      if (uuid) booked.delete(uuid);
    }
    onMessage?.(payload);
  };

  // Aborted streams keep their booking: the run may still be going on the service.
  const aborted = (): StreamOutcome => {
    console.log('SSE connection was aborted');
    return { outcome: 'aborted', doneReceived };
  };

  try {
    restartIdleTimer();
    const sent: Headers = { ...headers };
    setHeader(sent, 'Accept', 'text/event-stream');
    if (!isFormData(data)) setHeader(sent, 'Content-Type', 'application/json');
    const authorization = authorizationHeader('stream');
    if (authorization) setHeader(sent, 'Authorization', authorization);

    const response = await fetch(buildServiceUrl(path), {
      method,
      headers: sent,
      signal: local.signal,
      body: requestBody(method, data),
    });

    let serviceError: ServiceErrorBody | undefined;
    if (response.status !== 200) {
      const { parsed, error } = await readErrorBody(response);
      if (parsed && error && error.code === 4031001) {
        emitNetworkError({ status: 4031001, statusText: String(error.message ?? '') });
      } else {
        emitNetworkError({ status: response.status, statusText: response.statusText });
      }
      serviceError = error;
    }
    if (response.status < 200 || response.status > 299 || !response.body) {
      throw new Error(describeServiceError(serviceError) ?? 'SSE connection failed');
    }

    const reader = response.body.getReader();
    // Cancelling the reader on abort ends a pending read whatever the body's source does.
    const cancelOnAbort = () => void reader.cancel().catch(() => undefined);
    cancelReader = cancelOnAbort;
    signal?.addEventListener('abort', cancelOnAbort, { once: true });
    const decoder = new TextDecoder('utf-8');
    const splitter = new SseLineSplitter();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (signal?.aborted) return aborted();
        if (timedOut) throw new Error(STREAM_IDLE_MESSAGE);
        if (done) break;
        splitter.push(decoder.decode(value, { stream: true }), handleLine);
      }
    } finally {
      signal?.removeEventListener('abort', cancelOnAbort);
    }
    const tail = decoder.decode();
    if (tail) splitter.push(tail, handleLine);
    splitter.finish(handleLine);
    releaseUnfinishedRuns(booked);
    return { outcome: 'ended', doneReceived };
  } catch (thrown) {
    if (signal?.aborted || (!timedOut && isAbortError(thrown))) return aborted();
    // A stream ended by the idle limit fails with its own error, whatever the reader threw.
    const error = timedOut ? new Error(STREAM_IDLE_MESSAGE) : thrown;
    releaseUnfinishedRuns(booked);
    console.error('SSE request error:', error);
    try {
      onError?.(error instanceof Error ? error : new Error('SSE connection error'));
    } catch (callbackError) {
      console.error('SSE request error:', callbackError);
    }
    return { outcome: 'failed', doneReceived };
  } finally {
    stopIdleTimer();
    signal?.removeEventListener('abort', passAbort);
  }
}

/** Books the run of a "[PENDING]:" record; answers the booked record, or null when ignored. */
export function handlePendingMessage(text: string, onStart?: (text: string) => void): PendingRunRecord | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!parsed || typeof parsed !== 'object' || Array.isArray(parsed)) return null;
  const run = parsed as PendingRunRecord;
  if (!run.uuid || run.category === 'onboarding') return null;
  const booked: PendingRunRecord = { ...run, runId: run.run_id };
  const todo = StorageTTL.get<Record<string, PendingRunRecord>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
  todo[String(run.uuid)] = booked;
  StorageTTL.set(STORAGE_KEYS.SESSION_TODO, todo);
  onStart?.(text);
  return { ...booked, uuid: String(run.uuid) };
}

/** Unbooks the session of a "[DONE]:" record; answers its uuid, or null when ignored. */
export function handleDoneMessage(text: string, onEnd?: (text: string) => void): string | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return null;
  }
  if (!parsed || typeof parsed !== 'object') return null;
  const uuid = (parsed as { uuid?: unknown }).uuid;
  if (!uuid) return null;
  const key = String(uuid);
  const todo = StorageTTL.get<Record<string, PendingRunRecord>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
  if (Object.prototype.hasOwnProperty.call(todo, key)) {
    delete todo[key];
    StorageTTL.set(STORAGE_KEYS.SESSION_TODO, todo);
  }
  onEnd?.(text);
  return key;
}

/** A stream that ended without "[DONE]:" must not leave its runs marked as running. */
function releaseUnfinishedRuns(booked: Map<string, string | undefined>): void {
  if (booked.size === 0) return;
  const todo = StorageTTL.get<Record<string, PendingRunRecord>>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};
  let changed = false;
  for (const [uuid, runId] of booked) {
    // Only this stream's own booking: a later stream of the same session may have replaced it.
    if (todo[uuid] && todo[uuid].runId === runId) {
      delete todo[uuid];
      changed = true;
    }
  }
  if (changed) StorageTTL.set(STORAGE_KEYS.SESSION_TODO, todo);
}
