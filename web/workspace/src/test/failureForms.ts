// The ways a service call can fail, for screen tests that walk them: the recorded failure answers
// (tests/fixtures/service/rest/failures/forms.json; only their answers are used, not their paths) and a call that gets no
// answer at all. `failOn` makes one method and path fail in one of these ways.
import { http, HttpResponse } from 'msw';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';
import { pickFixture } from './pickFixture';
import { SERVICE_BASE, fixtureResponse, type useServiceFixtures } from './service';

export const FAILURE_FORMS = {
  'server error (500)': 'failure-server-error',
  'forbidden (403)': 'failure-forbidden',
  'rate limited (429)': 'failure-rate-limited',
  'unprocessable (422)': 'failure-unprocessable',
  'an HTML page (502)': 'failure-bad-gateway-page',
  'an HTML page (200)': 'failure-html-page',
  'invalid JSON': 'failure-invalid-json',
  'no answer (network failure)': null,
} as const satisfies Record<string, string | null>;

export type FailureForm = keyof typeof FAILURE_FORMS;

type Service = Pick<ReturnType<typeof useServiceFixtures>, 'server' | 'requests'>;
type Method = 'get' | 'post';

/** Answers `method path` (below the service's base, e.g. "/api/v1/feed/rss") with a failure. */
export function failOn(service: Service, method: Method, path: string, fixture: string | null, { once = true } = {}) {
  service.server.use(
    http[method](
      `${SERVICE_BASE}${path}`,
      async ({ request }) => {
        const url = new URL(request.url);
        service.requests.push({ method: request.method, url, headers: Object.fromEntries(request.headers.entries()), body: await request.clone().text() });
        return fixture === null ? HttpResponse.error() : fixtureResponse(fixtureByName(fixture));
      },
      { once },
    ),
  );
}

/**
 * The answers a session refresh can get, and whether each is the service refusing the session (the
 * only answers that end it): the refusal statuses and the service's invalid-token answer end it;
 * a timeout, a rate limit, a server fault, an answer that is not the service's JSON and no answer
 * at all keep it.
 */
export const REFRESH_FORMS: ReadonlyArray<readonly [form: string, fixture: string | null, refused: boolean]> = [
  ['400', 'user-refresh-bad-request', true],
  ['401', 'user-refresh-unauthorized', true],
  ['403', 'user-refresh-forbidden', true],
  ['the invalid-token answer', 'user-refresh-invalid-token', true],
  ['408', 'user-refresh-timeout', false],
  ['429', 'user-refresh-rate-limited', false],
  ['500', 'user-refresh-server-error', false],
  ['502 HTML page', 'user-refresh-bad-gateway', false],
  ['200 HTML page', 'user-refresh-html-page', false],
  ['invalid JSON', 'user-refresh-invalid-json', false],
  ['an envelope without success', 'user-refresh-unsuccessful', false],
  ['no answer', null, false],
];

/** A signed-in user whose session the refresh can renew: the stored record and refresh token. */
export function storeRenewableSession<T extends Record<string, unknown>>(user: T): T {
  StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
  StorageTTL.set(STORAGE_KEYS.REFRESH_TOKEN, 'rt-1', { expiresInMs: 86_400_000 });
  return user;
}

/** One way a screen's load fails: how it is set up and what it costs before the failure shows. */
export interface LoadFailureCase {
  arrange: () => void;
  /** Requests to the load's path before the failure shows. */
  asked: number;
  refreshes: number;
  /** Whether the user is still signed in when the failure shows. */
  signedIn: boolean;
}

/**
 * Every way one load (`method path`) can fail for a user with a renewable session: each recorded
 * failure answer, a 401 that the renewed session gets again (asked twice around one refresh), and a
 * 401 whose refresh is refused (the session ends). Each fails the load's first asks only, so the
 * screen's Retry gets the working answer.
 */
export function loadFailureCases(service: Service, method: Method, path: string): Record<string, LoadFailureCase> {
  const failing = (fixture: string | null): LoadFailureCase => ({
    arrange: () => failOn(service, method, path, fixture),
    asked: 1,
    refreshes: 0,
    signedIn: true,
  });
  return {
    ...Object.fromEntries(Object.entries(FAILURE_FORMS).map(([form, fixture]) => [form, failing(fixture)])),
    'a 401 that the renewed session gets again': {
      arrange: () => {
        failOn(service, method, path, 'failure-unauthorized');
        failOn(service, method, path, 'failure-unauthorized');
        pickFixture(service, 'user-refresh', { once: true });
      },
      asked: 2,
      refreshes: 1,
      signedIn: true,
    },
    'a 401 whose refresh is refused': {
      arrange: () => {
        failOn(service, method, path, 'failure-unauthorized');
        pickFixture(service, 'user-refresh-unauthorized', { once: true });
      },
      asked: 1,
      refreshes: 1,
      signedIn: false,
    },
  };
}

/**
 * Holds the answers to `method path` (a service that has not answered yet): every request waits,
 * recorded, until the returned function is called, and then gets the named fixture.
 */
export function holdAnswers(service: Service, method: Method, path: string, fixture: string): () => void {
  let answer!: () => void;
  const held = new Promise<void>((resolve) => {
    answer = resolve;
  });
  service.server.use(
    http[method](`${SERVICE_BASE}${path}`, async ({ request }) => {
      service.requests.push({ method: request.method, url: new URL(request.url), headers: {}, body: await request.clone().text() });
      await held;
      return fixtureResponse(fixtureByName(fixture));
    }),
  );
  return answer;
}
