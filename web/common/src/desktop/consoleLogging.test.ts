import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installDesktopConsoleFileLogging, redactSecrets, serializeLogPart, stringifyConsoleArgs } from './consoleLogging';
import { installFakeBridge, removeDesktopGlobals } from './testBridge';

const LEVELS = ['log', 'info', 'warn', 'error', 'debug'] as const;
const original = Object.fromEntries(LEVELS.map((l) => [l, console[l]]));
let kept: Record<(typeof LEVELS)[number], ReturnType<typeof vi.fn>>;

beforeEach(() => {
  kept = Object.fromEntries(LEVELS.map((l) => [l, vi.fn()])) as typeof kept;
  for (const l of LEVELS) console[l] = kept[l];
});
afterEach(() => {
  for (const l of LEVELS) console[l] = original[l] as (typeof console)[typeof l];
  removeDesktopGlobals();
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const logWrites = (invoke: ReturnType<typeof vi.fn>) =>
  invoke.mock.calls.filter(([name]) => name === 'write_frontend_log').map(([, args]) => args);

describe('console mirroring into the desktop log', () => {
  const error = new Error('boom');
  it.each([
    ['only undefined', 'log', [undefined], []],
    ['only an empty string', 'log', [''], []],
    ['an Error sends its stack', 'error', [error], [{ level: 'error', message: error.stack }]],
    ['a text and an object', 'info', ['a', { b: 1 }], [{ level: 'info', message: 'a {"b":1}' }]],
    ['a value without JSON text gives an empty piece', 'warn', ['x', () => 1, 'y'], [{ level: 'warn', message: 'x  y' }]],
    ['debug level', 'debug', ['d'], [{ level: 'debug', message: 'd' }]],
  ])('%s', async (_name, level, args, writes) => {
    const { invoke } = installFakeBridge();
    installDesktopConsoleFileLogging();
    (console[level as (typeof LEVELS)[number]] as (...a: unknown[]) => void)(...args);
    await flush();
    expect(kept[level as (typeof LEVELS)[number]]).toHaveBeenCalledWith(...args);
    expect(logWrites(invoke)).toEqual(writes);
  });

  it('no secret reaches the log', async () => {
    const { invoke } = installFakeBridge();
    installDesktopConsoleFileLogging();
    const jwt = 'eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1MSJ9.c2lnbmF0dXJl';
    console.log('user', { token: jwt, refresh_token: 'rt-secret', user_id: 'u1' });
    console.log('callback https://app/app/search?code=auth-code-1&state=s1', 'Authorization: Bearer vk-123');
    await flush();
    const messages = logWrites(invoke).map((w) => (w as { message: string }).message);
    expect(messages.join('\n')).not.toMatch(/eyJ|rt-secret|auth-code-1|vk-123/);
    expect(messages[0]).toContain('"user_id":"u1"');
    expect(messages[1]).toContain('state=s1');
  });

  it('a failing write is reported with the kept warning only, once', async () => {
    const { invoke } = installFakeBridge(() => {
      throw new Error('log folder missing');
    });
    installDesktopConsoleFileLogging();
    console.log('hello');
    await flush();
    expect(logWrites(invoke)).toHaveLength(1);
    expect(kept.warn.mock.calls[0][0]).toBe('[desktop-log] write_frontend_log failed');
  });

  it('is installed only in the desktop, and once', async () => {
    installDesktopConsoleFileLogging();
    expect(console.log).toBe(kept.log);
    const { invoke } = installFakeBridge();
    installDesktopConsoleFileLogging();
    installDesktopConsoleFileLogging();
    console.log('once');
    await flush();
    expect(logWrites(invoke)).toHaveLength(1);
  });
});

describe('log parts', () => {
  const circular: Record<string, unknown> = {};
  circular.self = circular;
  const nameless = new Error('m');
  nameless.stack = '';
  it.each([
    ['text', 'plain', 'plain'],
    ['Error without stack', nameless, 'Error: m'],
    ['circular object', circular, '[object Object]'],
    ['undefined', undefined, undefined],
    ['number', 3, '3'],
  ])('serializeLogPart: %s', (_name, value, text) => {
    expect(serializeLogPart(value)).toBe(text);
  });

  it('stringifyConsoleArgs joins with one space', () => {
    expect(stringifyConsoleArgs([undefined, undefined])).toBe(' ');
  });

  it.each([
    ['{"api_key":"vk-1","code":4031001}', '{"api_key":"[redacted]","code":4031001}'],
    ['?token=abc&page=2', '?token=[redacted]&page=2'],
    ['no secrets here', 'no secrets here'],
  ])('redactSecrets(%s)', (input, output) => {
    expect(redactSecrets(input)).toBe(output);
  });
});
