import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { httpClient } from '../../api/httpClient';
import { parseStreamLine } from '../../api/streamEvents';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { createAppStore } from '../../app/store/createAppStore';
import { SERVICE_BASE, useServiceFixtures } from '../../test/service';
import { pendingRunsActions, selectIsSessionRunning, selectPendingRunId, selectPendingRuns } from './pendingRuns';

const service = useServiceFixtures();

const SEARCH_UUID = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
const stored = () => StorageTTL.get<Record<string, Record<string, unknown>>>(STORAGE_KEYS.SESSION_TODO, {});

afterEach(() => vi.restoreAllMocks());

describe('the book of running sessions', () => {
  it('a run record books its session while the stream reads, its end record unbooks it', async () => {
    const { store } = createAppStore();
    let bookedDuringStream: unknown;
    let runningDuringStream = false;
    await httpClient.requestSSE({
      path: 'search/completions',
      onStart: () => {
        bookedDuringStream = stored()?.[SEARCH_UUID];
        runningDuringStream = selectIsSessionRunning(store.getState(), SEARCH_UUID);
      },
    });
    expect(bookedDuringStream).toMatchObject({ uuid: SEARCH_UUID, run_id: 'run-41', runId: 'run-41', query: 'graph neural networks' });
    expect(runningDuringStream).toBe(true);
    expect(stored()).toEqual({});
    expect(selectPendingRuns(store.getState())).toEqual({});
  });

  it('does not book guided runs', async () => {
    const { store } = createAppStore();
    await httpClient.requestSSE({ path: 'search/onboarding/stream' });
    expect(stored()).toEqual({});
    expect(selectPendingRuns(store.getState())).toEqual({});
  });

  it.each([
    ['a stream that breaks', 'community/paper/tldr'],
    ['a stream that ends without "[DONE]:"', 'search/survey/v2'],
  ])('%s leaves no work marked running', async (_name, path) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store } = createAppStore();
    let booked = 0;
    await httpClient.requestSSE({ path, onStart: () => (booked = Object.keys(stored() ?? {}).length) });
    expect(booked).toBe(1);
    expect(stored()).toEqual({});
    expect(selectPendingRuns(store.getState())).toEqual({});
  });

  it('a stream that ends keeps another stream\'s booking of the same session', async () => {
    const uuid = 'c3d4e5f6-a7b8-4c9d-8e0f-1a2b3c4d5e6f';
    const { store } = createAppStore();
    await httpClient.requestSSE({
      path: 'search/survey/v2',
      onEvent: (event) => {
        // A newer run of the session is booked while this one is still reading.
        if (event.kind === 'pending') return;
        const line = `data: [PENDING]:${JSON.stringify({ uuid, run_id: 'run-10' })}`;
        store.dispatch(pendingRunsActions.streamNotice({ type: 'event', stream: 'newer', event: parseStreamLine(line)! }));
      },
    });
    expect(stored()?.[uuid]).toMatchObject({ runId: 'run-10' });
    expect(selectPendingRunId(store.getState(), uuid)).toBe('run-10');
  });

  it('an aborted stream keeps its booking: the run may still be going on', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    service.server.use(
      http.post(`${SERVICE_BASE}/api/v1/search/completions`, () => {
        const body = new ReadableStream({
          start(controller) {
            controller.enqueue(new TextEncoder().encode('data: [PENDING]:{"uuid":"u1","run_id":"r1","category":"search"}\n'));
          },
        });
        return new HttpResponse(body, { headers: { 'Content-Type': 'text/event-stream' } });
      }),
    );
    const { store } = createAppStore();
    const controller = new AbortController();
    const outcome = await httpClient.requestSSE({
      path: 'search/completions',
      signal: controller.signal,
      onStart: () => setTimeout(() => controller.abort(), 0),
    });
    expect(outcome.outcome).toBe('aborted');
    expect(stored()?.u1).toMatchObject({ runId: 'r1' });
    expect(selectPendingRunId(store.getState(), 'u1')).toBe('r1');
  });

  it('a new store reads the stored book, in the stored form', () => {
    const book = { [SEARCH_UUID]: { uuid: SEARCH_UUID, run_id: 'root-1', runId: 'root-1', category: 'search' } };
    StorageTTL.set(STORAGE_KEYS.SESSION_TODO, book);
    const { store } = createAppStore();
    expect(selectPendingRuns(store.getState())).toEqual(book);
    expect(selectPendingRunId(store.getState(), SEARCH_UUID)).toBe('root-1');
    expect(selectIsSessionRunning(store.getState(), 'other')).toBe(false);
    expect(JSON.parse(window.localStorage.getItem(STORAGE_KEYS.SESSION_TODO) ?? '{}')).toEqual({ value: book });
  });

  it('follows the book another page of the application stored', () => {
    const { store } = createAppStore();
    const book = { u2: { uuid: 'u2', runId: 'r2' } };
    StorageTTL.set(STORAGE_KEYS.SESSION_TODO, book);
    window.dispatchEvent(new StorageEvent('storage', { key: STORAGE_KEYS.SESSION_TODO }));
    expect(selectPendingRuns(store.getState())).toEqual(book);
  });
});
