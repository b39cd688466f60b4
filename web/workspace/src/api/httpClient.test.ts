import { http, HttpResponse } from 'msw';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../lib/eventBus';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { pickFixture } from '../test/pickFixture';
import { SERVICE_BASE, useServiceFixtures } from '../test/service';
import { failOn } from '../test/failureForms';
import { buildServiceUrl, httpClient, isServiceOrigin, normalizePath, RequestFailure } from './httpClient';

const service = useServiceFixtures();

function captureNetworkErrors() {
  const events: unknown[] = [];
  const handle = getGlobalEventBus().subscribe(EVENT_BUS_KEY.networkError, (payload) => events.push(payload));
  return { events, stop: handle.unsubscribe };
}

afterEach(() => vi.restoreAllMocks());

describe('httpClient error paths', () => {
  it.each([
    [
      '401 with a line feed in the message',
      () => httpClient.get('auth/user/info'),
      '{"code":401,"message":"tokenexpired","request_id":"r-401"}',
      [{ status: 401, statusText: 'Unauthorized' }],
    ],
    [
      '403 with the quota code 403200',
      () => {
        pickFixture(service, 'session-info-quota');
        return httpClient.post('search/sessions/info', { uuid: 'u' });
      },
      '{"code":403200,"message":"Search quota used up"}',
      [{ status: 403200, statusText: 'Search quota used up' }],
    ],
    [
      '403 with the permission code 4031001',
      () => httpClient.get('team/list'),
      '{"code":4031001,"message":"No permission for this team"}',
      [{ status: 4031001, statusText: 'No permission for this team' }],
    ],
    [
      '500 whose body is not JSON',
      () => httpClient.get('kb/libraries/usage'),
      'Request failed',
      [{ status: 500, statusText: 'Internal Server Error' }],
    ],
    [
      '202: any status but 200 fails',
      () => httpClient.post('trace/track', { e: 1 }),
      'Request failed',
      [{ status: 202, statusText: 'Accepted' }],
    ],
    ['200, success false, empty message', () => httpClient.post('search/quick-search', { q: 'x' }), 'Request failed', []],
    [
      '200, success false with a message',
      () => httpClient.post('kb/collections', { name: 'x' }),
      'Collection name already exists',
      [],
    ],
  ])('%s', async (_name, call, message, events) => {
    const seen = captureNetworkErrors();
    await expect(call()).rejects.toThrow(message);
    seen.stop();
    // Each event carries the id of the notice it raises, which the failure carries too.
    expect(seen.events).toEqual(events.map((event) => ({ ...event, notice: expect.any(Number) })));
  });

  it.each<[string, () => Promise<unknown>, Record<string, unknown>]>([
    [
      'a refusal with an error body: its status, code and message beside the JSON text',
      () => httpClient.get('team/list'),
      { status: 403, serviceCode: 4031001, serviceMessage: 'No permission for this team', message: '{"code":4031001,"message":"No permission for this team"}' },
    ],
    ['a 500 whose body is not JSON: its status alone', () => httpClient.get('kb/libraries/usage'), { status: 500, message: 'Request failed' }],
    [
      'an envelope without success: its message, and no status',
      () => httpClient.post('kb/collections', { name: 'x' }),
      { status: undefined, serviceMessage: 'Collection name already exists', message: 'Collection name already exists' },
    ],
  ])('the failure carries what the screens tell: %s', async (_name, call, fields) => {
    const failure = await call().then(
      () => null,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(RequestFailure);
    expect(failure).toMatchObject(fields);
  });

  it('a 200 whose body is not JSON fails with the client\'s own words; the parser\'s stay in the cause', async () => {
    failOn(service, 'get', '/api/v1/kb/items', 'failure-invalid-json');
    const failure = (await httpClient.get('kb/items').catch((error: unknown) => error)) as RequestFailure;
    expect(failure.message).toBe('Request failed');
    expect(failure.cause).toBeInstanceOf(SyntaxError);
  });

  it('a network failure reaches the caller unchanged and raises no event', async () => {
    service.server.use(http.get(`${SERVICE_BASE}/api/v1/kb/items`, () => HttpResponse.error()));
    const seen = captureNetworkErrors();
    await expect(httpClient.get('kb/items')).rejects.toThrow(TypeError);
    seen.stop();
    expect(seen.events).toEqual([]);
  });

  it('an aborted signal rejects with the abort and raises no event', async () => {
    const controller = new AbortController();
    controller.abort();
    const seen = captureNetworkErrors();
    await expect(httpClient.get('kb/items', undefined, undefined, controller.signal)).rejects.toMatchObject({
      name: 'AbortError',
    });
    seen.stop();
    expect(seen.events).toEqual([]);
  });
});

describe('a background call (tracking)', () => {
  const track = () => httpClient.request({ path: 'trace/track', method: 'POST', data: { action_type: 'click_like' }, background: true });

  it.each<[string, string | null, boolean]>([
    ['202 Accepted', 'track-accepted', true],
    ['200', 'trace-track', true],
    ['500', 'failure-server-error', false],
    ['429', 'failure-rate-limited', false],
    ['502 HTML page', 'failure-bad-gateway-page', false],
    ['no answer', null, false],
  ])('answered %s: %s, and no network notice', async (_name, fixture, done) => {
    if (fixture?.startsWith('failure-') || fixture === null) failOn(service, 'post', '/api/v1/trace/track', fixture);
    else pickFixture(service, fixture);
    const seen = captureNetworkErrors();
    const settled = await track().then(
      () => true,
      () => false,
    );
    seen.stop();
    expect(settled).toBe(done);
    expect(seen.events).toEqual([]);
  });
});

describe('httpClient addresses and bodies', () => {
  it.each(['kb/items', '/kb/items', '//kb//items'])('get %s with params', async (path) => {
    const data = await httpClient.get(path, { page: 1, q: null, tag: 'a b', none: undefined });
    expect(data).toMatchObject({ total: 1 });
    expect(service.lastRequest().url.href).toBe(`${SERVICE_BASE}/api/v1/kb/items?page=1&tag=a%20b`);
  });

  it('a path holding a query is sent unchanged when no params are given', async () => {
    await httpClient.get('feed/verify-status?channel=arxiv').catch(() => undefined);
    expect(service.lastRequest().url.href).toBe(`${SERVICE_BASE}/api/v1/feed/verify-status?channel=arxiv`);
  });

  it('params join a path that already holds a query with "&"', async () => {
    await httpClient.get('feed/verify-status?channel=arxiv', { page: 2 }).catch(() => undefined);
    expect(service.lastRequest().url.search).toBe('?channel=arxiv&page=2');
  });

  it('a GET carries the JSON content type, the experiment group and the analytics id', async () => {
    window.localStorage.setItem('ph__posthog', JSON.stringify({ distinct_id: 'd-42' }));
    await httpClient.get('kb/items');
    const { headers, method, body } = service.lastRequest();
    expect([method, body]).toEqual(['GET', '']);
    expect(headers).toMatchObject({
      'content-type': 'application/json',
      'x-experiment-group': 'test',
      'x-distinct-id': 'd-42',
    });
  });

  it.each([
    ['an object as JSON', { a: 1 }, '{"a":1}'],
    ['false: no body', false, ''],
    ['0: no body', 0, ''],
    ['empty text: no body', '', ''],
  ])('POST body: %s', async (_name, data, sent) => {
    await httpClient.post('kb/collections', data).catch(() => undefined);
    expect(service.lastRequest().body).toBe(sent);
  });

  it('form data goes as it is, without the JSON content type', async () => {
    // jsdom's FormData cannot travel through Node's fetch, so the call itself is inspected.
    const fetchSpy = vi
      .spyOn(globalThis, 'fetch')
      .mockResolvedValue(new Response('{"success":true,"data":1}', { status: 200 }));
    const form = new FormData();
    form.append('file', new Blob(['%PDF']), 'a.pdf');
    await httpClient.post('kb/collections', form);
    const init = fetchSpy.mock.calls[0][1] as RequestInit;
    expect(init.body).toBe(form);
    expect(Object.keys(init.headers as object).map((k) => k.toLowerCase())).not.toContain('content-type');
  });

  it.each([
    ['https://svc.example//api/v1///kb', 'https://svc.example/api/v1/kb'],
    ['/api/v1//kb/items', '/api/v1/kb/items'],
    ['http://a', 'http://a'],
  ])('normalizePath(%s)', (input, output) => {
    expect(normalizePath(input)).toBe(output);
  });

  it.each([
    ['', '/api/v1', 'kb/items', '/api/v1/kb/items'],
    ['', '/api/v1', '/kb/items', '/api/v1/kb/items'],
    ['https://svc.example/', '/api/v1', '/kb/items', 'https://svc.example/api/v1/kb/items'],
    ['https://svc.example', '/api/v1', '//evil.example/x', 'https://svc.example/api/v1/evil.example/x'],
  ])('service address from base %j', (base, prefix, path, address) => {
    expect(buildServiceUrl(path, base, prefix)).toBe(address);
  });

  it.each([
    [`${SERVICE_BASE}/api/v1/files/a.pdf`, true],
    ['https://cdn.example/a.pdf', false],
    ['not a url at all', false],
  ])('isServiceOrigin(%s)', (address, expected) => {
    expect(isServiceOrigin(address)).toBe(expected);
  });
});

describe('httpClient credentials', () => {
  it.each([
    ['user and visitor: the user token', { token: 'jwt-u' }, { api_key: 'vk' }, undefined, 'Bearer jwt-u'],
    ['visitor only: its key without scheme', null, { api_key: 'vk' }, undefined, 'vk'],
    ["the caller's header wins", { token: 'jwt-u' }, null, { Authorization: 'Custom c' }, 'Custom c'],
    ['nobody: no header', null, null, undefined, undefined],
  ])('%s', async (_name, user, visitor, headers, expected) => {
    if (user) StorageTTL.set(STORAGE_KEYS.USER_DATA, user);
    if (visitor) StorageTTL.set(STORAGE_KEYS.VISITOR, visitor);
    await httpClient.get('kb/items', undefined, headers);
    expect(service.lastRequest().headers.authorization).toBe(expected);
  });
});
