// Event streams from the remote paper service: each "data: " line is parsed once into a stream
// event (streamEvents.ts) and handed to the caller. The transport keeps no application state: what
// a stream's run and end records mean for the book of running sessions is up to the observers
// (observeStreams), which hear every stream's run and end records and how it closed.
import {
  authorizationHeader,
  buildServiceUrl,
  describeServiceError,
  isAbortError,
  isFormData,
  raiseNetworkError,
  readErrorBody,
  RequestFailure,
  requestBody,
  serviceFieldsOf,
  setHeader,
  type Headers,
  type ServiceErrorBody,
} from './request';
import { SseLineSplitter } from './sseLineSplitter';
import { bookableRun, doneSessionOf, parseStreamLine, type StreamEvent } from './streamEvents';

export interface StreamCallbacks {
  /** Every line's event, in order. */
  onEvent?: (event: StreamEvent) => void;
  onError?: (error: Error) => void;
  /** A run record that books a run: its JSON text. */
  onStart?: (text: string) => void;
  /** An end record that names its session: its JSON text. */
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
  /**
   * Whether only an event stream is taken: a 2xx answer that says it is something else (an HTML
   * page, a JSON body) fails with `STREAM_UNREADABLE_MESSAGE` instead of being read for data lines.
   */
  eventStreamOnly?: boolean;
}

/** A stream that sends no data line for this long has stopped delivering and fails. */
export const STREAM_IDLE_TIMEOUT_MS = 180_000;
/** The error of a stream that stopped delivering. */
export const STREAM_IDLE_MESSAGE = 'SSE stream timed out';
/** The error of an answer that is no event stream (see `eventStreamOnly`). */
export const STREAM_UNREADABLE_MESSAGE = 'SSE answer is not an event stream';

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

/**
 * What observers hear of each stream (`stream` tells streams apart): its run and end records,
 * before the caller sees them, and how it closed, before the caller learns of a failure.
 */
export type StreamNotice =
  | { type: 'event'; stream: string; event: StreamEvent }
  | { type: 'closed'; stream: string; outcome: StreamOutcome['outcome'] };

export type StreamObserver = (notice: StreamNotice) => void;

const observers = new Set<StreamObserver>();
let streamCount = 0;

/** Lets `observer` hear every stream from now on; answers the function that stops it. */
export function observeStreams(observer: StreamObserver): () => void {
  observers.add(observer);
  return () => observers.delete(observer);
}

function notify(notice: StreamNotice): void {
  for (const observer of observers) {
    try {
      observer(notice);
    } catch (error) {
      console.error('SSE observer error:', error);
    }
  }
}

export async function requestSSE(record: StreamRecord): Promise<StreamOutcome> {
  const { path, method = 'POST', data, headers = {}, onEvent, onError, onStart, onEnd, signal } = record;
  const idleLimit = record.idleTimeoutMs ?? STREAM_IDLE_TIMEOUT_MS;
  const stream = `stream-${++streamCount}`;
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
    const event = parseStreamLine(line);
    if (event === null) return;
    restartIdleTimer();
    if (event.kind === 'pending') {
      notify({ type: 'event', stream, event });
      if (bookableRun(event)) onStart?.(event.text);
    } else if (event.kind === 'done') {
      doneReceived = true;
      notify({ type: 'event', stream, event });
      if (doneSessionOf(event) !== null) onEnd?.(event.text);
    }
    onEvent?.(event);
  };

  const closed = (outcome: StreamOutcome['outcome']): StreamOutcome => {
    notify({ type: 'closed', stream, outcome });
    return { outcome, doneReceived };
  };
  const aborted = (): StreamOutcome => {
    console.log('SSE connection was aborted');
    return closed('aborted');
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
    let notice: number | undefined;
    if (response.status !== 200) {
      serviceError = (await readErrorBody(response)).error;
      notice = raiseNetworkError(response, serviceError, [4031001]);
    }
    if (response.status < 200 || response.status > 299) {
      // The status goes with the error, so the caller can name what the service answered.
      throw new RequestFailure(describeServiceError(serviceError) ?? 'SSE connection failed', {
        status: response.status,
        ...serviceFieldsOf(serviceError),
        notice,
      });
    }
    const type = response.headers.get('Content-Type');
    if (record.eventStreamOnly && type && !type.toLowerCase().startsWith('text/event-stream')) {
      void response.body?.cancel().catch(() => undefined);
      throw new Error(STREAM_UNREADABLE_MESSAGE);
    }
    if (!response.body) throw new Error('SSE connection failed');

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
    return closed('ended');
  } catch (thrown) {
    if (signal?.aborted || (!timedOut && isAbortError(thrown))) return aborted();
    // A stream ended by the idle limit fails with its own error, whatever the reader threw.
    const error = timedOut ? new Error(STREAM_IDLE_MESSAGE) : thrown;
    const outcome = closed('failed');
    console.error('SSE request error:', error);
    try {
      onError?.(error instanceof Error ? error : new Error('SSE connection error'));
    } catch (callbackError) {
      console.error('SSE request error:', callbackError);
    }
    return outcome;
  } finally {
    stopIdleTimer();
    signal?.removeEventListener('abort', passAbort);
  }
}
