// Page tests pick a recorded answer by name for a path, as the stand-in does with its header.
import { http } from 'msw';

import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';
import { SERVICE_BASE, fixtureResponse, type useServiceFixtures } from './service';

type Service = ReturnType<typeof useServiceFixtures>;

type Chooser = string | ((body: Record<string, unknown>) => string);

/** Answers `path` (below /api/v1/) with the named fixture, or one chosen from the JSON body. */
export function answerWith(service: Service, path: string, choose: Chooser, method: 'post' | 'get' = 'post') {
  service.server.use(
    http[method](`${SERVICE_BASE}/api/v1/${path}`, async ({ request }) => {
      const text = await request.clone().text();
      service.requests.push({ method: request.method, url: new URL(request.url), headers: Object.fromEntries(request.headers.entries()), body: text });
      let body: Record<string, unknown> = {};
      if (method === 'post') body = ((text ? JSON.parse(text) : {}) ?? {}) as Record<string, unknown>;
      return fixtureResponse(fixtureByName(typeof choose === 'string' ? choose : choose(body)));
    }),
  );
}

export const DEEP_SESSION = '5f0c2a8e-3b1d-4c6e-9a7f-2d8b1e4c6a90';
export const QUICK_SESSION = '7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d';
