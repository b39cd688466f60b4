// The ways a service call can fail, for screen tests that walk them: the recorded failure answers
// (tests/fixtures/service/rest/failures/forms.json; only their answers are used, not their paths) and a call that gets no
// answer at all. `failOn` makes one method and path fail in one of these ways.
import { http, HttpResponse } from 'msw';

import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';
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

/**
 * Answers `method path` (below the service's base, e.g. "/api/v1/feed/rss") with a failure; the
 * array returned gets the clock's time of each request it answers.
 */
export function failOn(service: Service, method: Method, path: string, fixture: string | null, { once = true } = {}) {
  const times: number[] = [];
  service.server.use(
    http[method](
      `${SERVICE_BASE}${path}`,
      async ({ request }) => {
        const url = new URL(request.url);
        times.push(Date.now());
        service.requests.push({ method: request.method, url, headers: Object.fromEntries(request.headers.entries()), body: await request.clone().text() });
        return fixture === null ? HttpResponse.error() : fixtureResponse(fixtureByName(fixture));
      },
      { once },
    ),
  );
  return times;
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
