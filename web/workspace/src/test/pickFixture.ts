// Answers one request path from a named fixture for the rest of a test, when several fixtures
// share the path.
import { http } from 'msw';
import type { SetupServer } from 'msw/node';

import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';
import { SERVICE_BASE, fixtureResponse } from './service';

export function pickFixture(server: SetupServer, name: string, options: { once?: boolean } = {}) {
  const fixture = fixtureByName(name);
  const method = fixture.method.toLowerCase() as 'get' | 'post' | 'put' | 'patch' | 'delete';
  const path = fixture.path.replace(/:(\w+)/g, '*');
  server.use(http[method](`${SERVICE_BASE}${path}`, () => fixtureResponse(fixture), { once: options.once }));
}
