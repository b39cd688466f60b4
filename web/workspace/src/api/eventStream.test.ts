import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { SERVICE_BASE, useServiceFixtures } from '../test/service';
import { FAILURE_FORMS, failOn } from '../test/failureForms';
import {
  HttpClient,
  httpClient,
  observeStreams,
  statusOf,
  STREAM_IDLE_MESSAGE,
  STREAM_IDLE_TIMEOUT_MS,
  STREAM_UNREADABLE_MESSAGE,
  type StreamRecord,
} from './httpClient';
import { tavrixService } from './services';
import { SseLineSplitter } from './sseLineSplitter';
import { parseSseLine } from './streamEvents';

const service = useServiceFixtures();

const SEARCH_UUID = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';

function collect(path: string, extra: Partial<StreamRecord> = {}) {
  const seen = { messages: [] as string[], starts: [] as string[], ends: [] as string[], errors: [] as Error[] };
  const done = httpClient.requestSSE({
    path,
    onEvent: (e) => seen.messages.push(e.payload),
    onStart: (t) => seen.starts.push(t),
    onEnd: (t) => seen.ends.push(t),
    onError: (e) => seen.errors.push(e),
    ...extra,
  });
  return { seen, done };
}

afterEach(() => vi.restoreAllMocks());

describe('line grammar', () => {
  it.each([
    ['data: x', 'x'],
    ['data: x\r', 'x'],
    ['data:   padded  ', 'padded'],
    ['data:x', null],
    ['event: y', null],
    ['data:    ', null],
    ['', null],
    [': comment', null],
  ])('%j -> %j', (line, payload) => {
    expect(parseSseLine(line)).toBe(payload);
  });

  it.each([
    [['data: a', 'bc\n'], ['data: abc']],
    [['data: a\ndata: b'], ['data: a']],
    [['da', 'ta: long', ' line', '\n\n'], ['data: long line', '']],
    [['\n', 'x\ny\n'], ['', 'x', 'y']],
  ])('chunks %j give the lines %j (the unfinished piece waits)', (chunks, lines) => {
    const splitter = new SseLineSplitter();
    const out: string[] = [];
    for (const chunk of chunks) splitter.push(chunk, (line) => out.push(line));
    expect(out).toEqual(lines);
  });
});

describe('requestSSE', () => {
  it('reads a recorded search stream: comments and fields skipped, split lines and characters joined', async () => {
    const { seen, done } = collect('search/completions');
    await expect(done).resolves.toEqual({ outcome: 'ended', doneReceived: true });
    expect(seen.messages).toEqual([
      `[PENDING]:{"uuid":"${SEARCH_UUID}","run_id":"run-41","category":"search","query":"graph neural networks"}`,
      '{"event":"on_agent_start","run_id":"run-41","name":"mx_agent","data":{}}',
      '{"event":"on_chat_model_stream","run_id":"run-42","data":{"chunk":"图神经网络"}}',
      `[DONE]:{"uuid":"${SEARCH_UUID}","run_id":"run-41"}`,
    ]);
    expect(seen.starts).toEqual([seen.messages[0].slice('[PENDING]:'.length)]);
    // The last line had no line feed and was still handled as "[DONE]:".
    expect(seen.ends).toEqual([seen.messages[3].slice('[DONE]:'.length)]);
    expect(seen.errors).toEqual([]);
  });

  it('splits records across chunks and carriage returns', async () => {
    const { seen, done } = collect('kb/chat/completions', { headers: { 'x-fixture': 'scholar-qa-split' } });
    await done;
    expect(seen.messages).toEqual(['abc', 'x', '{"step":"reading"}']);
  });

  it('does not start onboarding runs, and a "[DONE]:" without uuid only reaches onEvent', async () => {
    const { seen, done } = collect('search/onboarding/stream');
    await done;
    expect(seen.starts).toEqual([]);
    expect(seen.ends).toEqual([]);
    expect(seen.messages).toHaveLength(2);
  });

  it.each([
    ['a stream that breaks', 'community/paper/tldr', 'failed', 1],
    ['a stream that ends without "[DONE]:"', 'search/survey/v2', 'ended', 0],
  ])('%s tells it has no done record', async (_name, path, outcome, errors) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { seen, done } = collect(path);
    await expect(done).resolves.toEqual({ outcome, doneReceived: false });
    expect(seen.starts).toHaveLength(1);
    expect(seen.errors).toHaveLength(errors);
    expect(seen.ends).toEqual([]);
  });

  it('observers hear the run and end records before the caller, and how the stream closed', async () => {
    const heard: string[] = [];
    const stop = observeStreams((notice) => heard.push(notice.type === 'event' ? notice.event.kind : notice.outcome));
    try {
      await collect('search/completions', {
        onStart: () => heard.push('onStart'),
        onEnd: () => heard.push('onEnd'),
        onEvent: (event) => heard.push(`caller ${event.kind}`),
      }).done;
    } finally {
      stop();
    }
    expect(heard).toEqual(['pending', 'onStart', 'caller pending', 'caller record', 'caller record', 'done', 'onEnd', 'caller done', 'ended']);
  });

  it('a 403 with code 4031001 raises the event, then onError with the error object; the promise resolves', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const events: unknown[] = [];
    const handle = getGlobalEventBus().subscribe(EVENT_BUS_KEY.networkError, (p) => events.push(p));
    const { seen, done } = collect('kb/survey/v2/library');
    await expect(done).resolves.toMatchObject({ outcome: 'failed' });
    handle.unsubscribe();
    expect(events).toEqual([{ status: 4031001, statusText: 'Library review\nnot permitted', notice: expect.any(Number) }]);
    expect(seen.errors.map((e) => e.message)).toEqual(['{"code":4031001,"message":"Library reviewnot permitted"}']);
    // Beside the message, what a screen tells the user and the notice it may claim.
    expect(seen.errors[0]).toMatchObject({
      status: 403,
      serviceCode: 4031001,
      serviceMessage: 'Library reviewnot permitted',
      notice: (events[0] as { notice: number }).notice,
    });
  });

  // A failure status goes with the error; an answer that is no event stream fails only where the
  // caller takes nothing else, and is read for data lines (finding none) otherwise.
  it.each([
    [FAILURE_FORMS['rate limited (429)'], false, 'failed', 429, '{"code":429,"message":"quota exhausted"}'],
    [FAILURE_FORMS['an HTML page (502)'], true, 'failed', 502, 'SSE connection failed'],
    [FAILURE_FORMS['an HTML page (200)'], true, 'failed', undefined, STREAM_UNREADABLE_MESSAGE],
    [FAILURE_FORMS['invalid JSON'], true, 'failed', undefined, STREAM_UNREADABLE_MESSAGE],
    [FAILURE_FORMS['an HTML page (200)'], false, 'ended', undefined, undefined],
  ])('%s (event stream only: %s) ends %s', async (form, eventStreamOnly, outcome, status, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    failOn(service, 'post', '/api/v1/search/completions', form);
    const { seen, done } = collect('search/completions', { eventStreamOnly });
    await expect(done).resolves.toEqual({ outcome, doneReceived: false });
    expect(seen.messages).toEqual([]);
    expect(seen.errors.map((error) => [statusOf(error), error.message])).toEqual(message === undefined ? [] : [[status, message]]);
  });

  it('an exception in a callback stops reading and goes to onError', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { seen, done } = collect('kb/chat/completions', {
      headers: { 'x-fixture': 'scholar-qa-split' },
      onEvent: () => {
        throw new Error('handler failed');
      },
    });
    await expect(done).resolves.toMatchObject({ outcome: 'failed' });
    expect(seen.errors.map((e) => e.message)).toEqual(['handler failed']);
  });

  it('aborting mid-stream calls neither onError nor onEnd', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const encoder = new TextEncoder();
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/search/completions`, () => {
        const body = new ReadableStream({
          start(controller) {
            controller.enqueue(encoder.encode('data: [PENDING]:{"uuid":"u1","run_id":"r1","category":"search"}\n'));
          },
        });
        return new HttpResponse(body, { headers: { 'Content-Type': 'text/event-stream' } });
      }),
    );
    const controller = new AbortController();
    const { seen, done } = collect('search/completions', {
      signal: controller.signal,
      onStart: () => setTimeout(() => controller.abort(), 0),
    });
    await expect(done).resolves.toEqual({ outcome: 'aborted', doneReceived: false });
    expect(seen.errors).toEqual([]);
    expect(seen.ends).toEqual([]);
  });

  describe('idle limit', () => {
    // Resolves at the first message of a stream opened with `collect` (fake timers stay still).
    function firstMessage(extra: Partial<StreamRecord> = {}) {
      let arrived: () => void = () => undefined;
      const first = new Promise<void>((resolve) => (arrived = resolve));
      const stream = collect('search/completions', extra);
      const messages = stream.seen.messages;
      const push = messages.push.bind(messages);
      messages.push = (...items: string[]) => {
        arrived();
        return push(...items);
      };
      return { ...stream, first };
    }

    // A body that sends the given lines, then stays open until the reader cancels it.
    function openBody(lines: string[]) {
      const encoder = new TextEncoder();
      service.server.use(
        http.post(`${SERVICE_BASE}/api/v1/search/completions`, () => {
          const body = new ReadableStream({
            start(controller) {
              for (const line of lines) controller.enqueue(encoder.encode(line));
            },
          });
          return new HttpResponse(body, { headers: { 'Content-Type': 'text/event-stream' } });
        }),
      );
    }

    it('a stream with no data line for the limit fails with its error; keep-alive comments do not count', async () => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      try {
        openBody(['data: [PENDING]:{"uuid":"u9","run_id":"r9","category":"search"}\n', ': keep-alive\n', ': keep-alive\n']);
        const { seen, done, first } = firstMessage({ idleTimeoutMs: 1_000 });
        await first;
        await vi.advanceTimersByTimeAsync(999);
        expect(seen.errors).toEqual([]);
        await vi.advanceTimersByTimeAsync(1);
        await expect(done).resolves.toEqual({ outcome: 'failed', doneReceived: false });
        expect(seen.errors.map((e) => e.message)).toEqual([STREAM_IDLE_MESSAGE]);
      } finally {
        vi.useRealTimers();
      }
    });

    it('the default limit applies when none is given, and 0 waits for ever', async () => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      vi.spyOn(console, 'log').mockImplementation(() => undefined);
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      try {
        openBody(['data: {"a":1}\n']);
        const limited = firstMessage();
        await limited.first;
        await vi.advanceTimersByTimeAsync(STREAM_IDLE_TIMEOUT_MS);
        await expect(limited.done).resolves.toMatchObject({ outcome: 'failed' });

        const controller = new AbortController();
        const unlimited = firstMessage({ idleTimeoutMs: 0, signal: controller.signal });
        await unlimited.first;
        await vi.advanceTimersByTimeAsync(STREAM_IDLE_TIMEOUT_MS * 10);
        expect(unlimited.seen.errors).toEqual([]);
        controller.abort();
        await expect(unlimited.done).resolves.toEqual({ outcome: 'aborted', doneReceived: false });
      } finally {
        vi.useRealTimers();
      }
    });

    it('a request that gets no answer at all fails after the limit too', async () => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
      try {
        service.server.use(http.post(`${SERVICE_BASE}/api/v1/search/completions`, () => new Promise<Response>(() => undefined)));
        const { seen, done } = collect('search/completions', { idleTimeoutMs: 500 });
        await vi.advanceTimersByTimeAsync(499);
        expect(seen.errors).toEqual([]);
        await vi.advanceTimersByTimeAsync(1);
        await expect(done).resolves.toMatchObject({ outcome: 'failed' });
        expect(seen.errors.map((e) => e.message)).toEqual([STREAM_IDLE_MESSAGE]);
      } finally {
        vi.useRealTimers();
      }
    });
  });

  it('sends the stream headers: Accept replaced, the visitor key in place of the user token', async () => {
    StorageTTL.set(STORAGE_KEYS.USER_DATA, { token: 'jwt-u' });
    StorageTTL.set(STORAGE_KEYS.VISITOR, { api_key: 'vk' });
    await httpClient.sse('kb/chat/completions', { q: 1 }, { headers: { accept: 'text/plain', Authorization: 'mine' } });
    const { headers, body, method } = service.lastRequest();
    expect([method, body]).toEqual(['POST', '{"q":1}']);
    expect(headers).toMatchObject({ accept: 'text/event-stream', authorization: 'vk', 'content-type': 'application/json' });
    expect(headers['x-experiment-group']).toBeUndefined();
  });

  it('a GET activity stream sorts task updates, activities and plain text', async () => {
    const handlers = { onTaskUpdate: vi.fn(), onMessage: vi.fn(), onDone: vi.fn() };
    await tavrixService.subscribeActivities('t-1', handlers);
    expect(service.lastRequest().method).toBe('GET');
    expect(handlers.onTaskUpdate.mock.calls).toEqual([[{ task: { id: 't-1', status: 'running' } }]]);
    expect(handlers.onMessage.mock.calls).toEqual([
      [{ type: 'thinking', text: 'Reading the paper' }],
      [{ type: 'message', message: 'plain progress line' }],
      [{ type: 'message', message: '[DONE]:{"uuid":"t-1"}' }],
    ]);
    expect(handlers.onDone.mock.calls).toEqual([['{"uuid":"t-1"}']]);
  });
});

describe('one stream per session', () => {
  it('a second controller for the same uuid aborts the first and leaves one in the queue', () => {
    const client = new (HttpClient as unknown as { new (): HttpClient })();
    const first = client.createAbortControllerWithUuid('s1', 'k1', { kind: 'search' });
    const second = client.createAbortControllerWithUuid('s1', 'k2', { round: 2 });
    expect(first.signal.aborted).toBe(true);
    expect(second.signal.aborted).toBe(false);
    expect(client.getActiveRequestCountByUuid('s1')).toBe(1);
    expect(client.getActiveRequestIds()).toEqual(['k2']);
    expect(client.getRequestQueueStats()).toEqual({
      totalActiveUuids: 1,
      totalActiveRequests: 1,
      uuidStats: [{ uuid: 's1', activeRequests: 1, metadata: { round: 2 } }],
    });
    second.abort();
    expect(client.getActiveUuids()).toEqual([]);
    expect(client.getActiveRequestIds()).toEqual([]);
  });

  it('cancelAllActiveRequests aborts every session and every keyed request', () => {
    const client = new (HttpClient as unknown as { new (): HttpClient })();
    const a = client.createAbortControllerWithUuid('a');
    const b = client.createAbortControllerWithUuid('b');
    const keyed = client.createAbortController('plain');
    client.cancelAllActiveRequests();
    expect([a, b, keyed].map((c) => c.signal.aborted)).toEqual([true, true, true]);
    expect(client.getAllUuidRequests()).toEqual([]);
    expect(client.getActiveRequestIds()).toEqual([]);
  });
});
