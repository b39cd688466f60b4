// msw handlers answering the page tests' service requests from the same recorded fixtures as the
// loopback stand-in service (tests/fixtures/service).
import { http, HttpResponse } from 'msw';
import { setupServer } from 'msw/node';
import { afterAll, afterEach, beforeAll } from 'vitest';

import {
  FIXTURE_HEADER,
  NOT_FOUND_BODY,
  findFixture,
  fixtureByName,
  restBody,
  statusTextOf,
  streamChunks,
  type ServiceFixture,
} from '../../../../tests/fixtures/service/fixtures.mjs';

export const SERVICE_BASE = String(import.meta.env.VITE_API_BASE_URL);

export interface RecordedRequest {
  method: string;
  url: URL;
  headers: Record<string, string>;
  body: string;
}

/** A response that replays a fixture; stream chunks arrive one read at a time. */
export function fixtureResponse(fixture: ServiceFixture): Response {
  const init = { status: fixture.status ?? 200, statusText: statusTextOf(fixture) };
  if (fixture.kind === 'rest') {
    const { text, type } = restBody(fixture);
    if (fixture.cutAfter !== undefined) {
      // The first bytes of the body arrive, then the connection breaks.
      const part = new TextEncoder().encode(text).slice(0, fixture.cutAfter);
      let sent = false;
      const cut = new ReadableStream<Uint8Array>({
        pull(controller) {
          if (sent) controller.error(new TypeError('network error'));
          else controller.enqueue(part);
          sent = true;
        },
      });
      return new HttpResponse(cut, { ...init, headers: { 'Content-Type': type } });
    }
    return new HttpResponse(text, { ...init, headers: { 'Content-Type': type } });
  }
  if (fixture.drop) return HttpResponse.error();
  const chunks = streamChunks(fixture);
  let next = 0;
  const body = new ReadableStream<Uint8Array>({
    pull(controller) {
      if (next < chunks.length) {
        controller.enqueue(chunks[next]);
        next += 1;
      } else if (fixture.break) {
        controller.error(new TypeError('network error'));
      } else if (fixture.hang) {
        // Open for good: nothing more arrives until the reader cancels.
        return new Promise<void>(() => undefined);
      } else {
        controller.close();
      }
      return undefined;
    },
  });
  return new HttpResponse(body, { ...init, headers: { 'Content-Type': 'text/event-stream' } });
}

export function useServiceFixtures() {
  const requests: RecordedRequest[] = [];
  const handler = http.all(`${SERVICE_BASE}/api/*`, async ({ request }) => {
    const url = new URL(request.url);
    const headers = Object.fromEntries(request.headers.entries());
    requests.push({ method: request.method, url, headers, body: await request.clone().text() });
    const fixture = findFixture({ method: request.method, pathname: url.pathname, name: headers[FIXTURE_HEADER] });
    if (!fixture) {
      // A service path without a recorded answer is a missing fixture, not a 404 to test against:
      // the test fails after it ends (a test that wants the error answer records a fixture for it).
      unmatched.push(`${request.method} ${url.pathname}`);
      return HttpResponse.json(NOT_FOUND_BODY, { status: 404, statusText: 'Not Found' });
    }
    return fixtureResponse(fixture);
  });
  const server = setupServer(handler);
  const unmatched: string[] = [];
  // Answers the named fixture's method and path with it (recorded like every other request).
  const answerWithFixture = (name: string) => {
    const fixture = fixtureByName(name);
    server.use(
      http[fixture.method.toLowerCase() as 'get'](`${SERVICE_BASE}${fixture.path}`, async ({ request }) => {
        const url = new URL(request.url);
        const headers = Object.fromEntries(request.headers.entries());
        requests.push({ method: request.method, url, headers, body: await request.clone().text() });
        return fixtureResponse(fixture);
      }),
    );
  };
  beforeAll(() => server.listen({ onUnhandledRequest: 'error' }));
  afterEach(() => {
    server.resetHandlers();
    requests.length = 0;
    const missing = unmatched.splice(0);
    if (missing.length > 0) throw new Error(`no service fixture for ${missing.join(', ')}`);
  });
  afterAll(() => server.close());
  return { server, requests, answerWithFixture, lastRequest: () => requests[requests.length - 1] };
}
