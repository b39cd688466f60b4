// Answers one request path from a named fixture for the rest of a test, when several fixtures
// share the path; the request is recorded like every other.
import { http } from 'msw';

import { fixtureByName } from '../../../../tests/fixtures/service/fixtures.mjs';
import { SERVICE_BASE, fixtureResponse, type useServiceFixtures } from './service';

type Service = Pick<ReturnType<typeof useServiceFixtures>, 'server' | 'requests'>;

export function pickFixture(service: Service, name: string, options: { once?: boolean } = {}) {
  const fixture = fixtureByName(name);
  const method = fixture.method.toLowerCase() as 'get' | 'post' | 'put' | 'patch' | 'delete';
  const path = fixture.path.replace(/:(\w+)/g, '*');
  service.server.use(
    http[method](
      `${SERVICE_BASE}${path}`,
      async ({ request }) => {
        const url = new URL(request.url);
        const headers = Object.fromEntries(request.headers.entries());
        service.requests.push({ method: request.method, url, headers, body: await request.clone().text() });
        return fixtureResponse(fixture);
      },
      { once: options.once },
    ),
  );
}
