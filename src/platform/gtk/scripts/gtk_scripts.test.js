import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { JSDOM, VirtualConsole } from 'jsdom';
import { describe, expect, it } from 'vitest';

const here = path.dirname(fileURLToPath(import.meta.url));
const read = (name) => fs.readFileSync(path.join(here, name), 'utf8');
const ipcTransport = read('ipc_transport.js');
const messageTransport = read('message_transport.js');
const ownCookie = read('own_cookie.js');

const BASE = 'tessarka-ipc://localhost/';

function openWindow(url = 'http://localhost/app/library/index.html') {
  return new JSDOM('<!doctype html><title>t</title>', { url, runScripts: 'outside-only', virtualConsole: new VirtualConsole() }).window;
}

// The fetch transport over a fake fetch that answers with `answer` (a {status, text} or a thrown
// error); requests are recorded.
function fetchTransport(win, answer) {
  const requests = [];
  win.fetch = (url, init) => {
    requests.push([url, { ...init }]);
    if (answer instanceof Error) return Promise.reject(answer);
    return Promise.resolve({ ok: answer.status === 200, text: () => Promise.resolve(answer.text) });
  };
  const transport = win.eval(`${ipcTransport}(${JSON.stringify({ base: BASE })})`);
  return { transport, requests };
}

const settle = (promise) => promise.then((value) => ['resolved', value], (error) => ['rejected', error]);

describe('fetch transport', () => {
  it.each([
    ['a success is its parsed answer', { status: 200, text: '{"a":[1]}' }, ['resolved', { a: [1] }]],
    ['a failure rejects with its text', { status: 400, text: 'bad bytes' }, ['rejected', 'bad bytes']],
    ['an unreachable bridge', new Error('offline'), ['rejected', 'the command bridge is unavailable: offline']],
  ])('%s', async (_name, answer, expected) => {
    const win = openWindow();
    const { transport, requests } = fetchTransport(win, answer);
    const body = new Uint8Array([1, 2]);
    expect(await settle(transport('save file', body))).toEqual(expected);
    expect(requests).toEqual([[`${BASE}bytes/save%20file`, { method: 'POST', body, cache: 'no-store', credentials: 'omit' }]]);
  });

  it('keeps the fetch it found at document start', async () => {
    const win = openWindow();
    const { transport, requests } = fetchTransport(win, { status: 200, text: 'null' });
    win.fetch = () => Promise.reject(new Error('wrapped'));
    expect(await settle(transport('x', new ArrayBuffer(1)))).toEqual(['resolved', null]);
    expect(requests).toHaveLength(1);
  });
});

describe('message transport', () => {
  // The transport over a fake message handler that answers `answer` (or fails with it), with a
  // recording stand-in for the fetch transport.
  function messages(answer, { handler = true } = {}) {
    const win = openWindow();
    const posted = [];
    const viaBytes = [];
    if (handler) {
      win.webkit = {
        messageHandlers: {
          tessarka: {
            postMessage(message) {
              posted.push(message);
              return answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer);
            },
          },
        },
      };
    }
    win.bytes = (name, body) => {
      viaBytes.push([name, body.byteLength]);
      return Promise.resolve('sent as bytes');
    };
    const config = { handler: 'tessarka', key: 'k"ey' };
    const transport = win.eval(`${messageTransport}(${JSON.stringify(config)}, window.bytes)`);
    return { win, transport, posted, viaBytes };
  }

  it.each([
    ['a success', '1{"ok":true}', ['resolved', { ok: true }]],
    ['an error', '0no such command', ['rejected', 'no such command']],
    ['no answer', undefined, ['rejected', 'the command bridge gave no answer']],
    ['a failed post', new Error('gone'), ['rejected', 'the command bridge is unavailable: gone']],
  ])('%s', async (_name, answer, expected) => {
    const { transport, posted } = messages(answer);
    expect(await settle(transport('get_tabs', { a: 1 }))).toEqual(expected);
    expect(posted).toEqual([['k"ey', 'get_tabs', '{"a":1}']]);
  });

  it('sends raw bodies through the fetch transport and needs a handler for the rest', async () => {
    const { win, transport, posted, viaBytes } = messages('1null');
    expect(await transport('a', new win.ArrayBuffer(3))).toBe('sent as bytes');
    expect(await transport('b', new Uint8Array(2))).toBe('sent as bytes');
    expect(await transport('c', undefined)).toBe(null);
    expect([viaBytes, posted]).toEqual([[['a', 3], ['b', 2]], [['k"ey', 'c', 'null']]]);
    const without = messages('1null', { handler: false });
    expect(await settle(without.transport('c', {}))).toEqual(['rejected', 'the command bridge is unavailable: no message handler']);
  });
});

describe('own-origin cookie store', () => {
  const own = { protocol: 'http:', host: 'localhost' };
  const install = (win, config = own) => win.eval(`${ownCookie}(${JSON.stringify(config)});`);

  it.each([
    ['a cookie without a path takes the document folder', ['a=1'], '/app/library/x', 'a=1'],
    ['a path cookie is seen below its path only', ['a=1; path=/app', 'b=2; Path=/other'], '/app/x', 'a=1'],
    ['the longer path comes first', ['a=1; path=/', 'b=2; path=/app'], '/app/x', 'b=2; a=1'],
    ['a prefix that is no folder does not match', ['a=1; path=/ap'], '/app/x', ''],
    ['the same name and path replaces', ['a=1; path=/', 'a=2; path=/'], '/', 'a=2'],
    ['max-age=0 removes', ['a=1; path=/', 'a=1; path=/; max-age=0'], '/', ''],
    ['an expiry in the past removes', ['a=1; path=/', 'a=; path=/; expires=Thu, 01 Jan 1970 00:00:00 GMT'], '/', ''],
    ['a value without a name', ['flag; path=/'], '/', 'flag'],
    ['an empty text is dropped', [' ; path=/'], '/', ''],
  ])('%s', (_name, writes, readAt, expected) => {
    const win = openWindow();
    install(win);
    for (const text of writes) win.document.cookie = text;
    win.history.replaceState(null, '', readAt);
    expect(win.document.cookie).toBe(expected);
  });

  it('keeps the cookies in the origin storage, for every own document', () => {
    const first = openWindow();
    install(first);
    first.document.cookie = 'lang=zh; path=/';
    const stored = JSON.parse(first.localStorage.getItem('__tessarka_cookies__'));
    expect(stored).toEqual([{ name: 'lang', value: 'zh', path: '/', expires: null }]);
    const second = openWindow('http://localhost/other.html');
    second.localStorage.setItem('__tessarka_cookies__', JSON.stringify(stored));
    install(second);
    expect(second.document.cookie).toBe('lang=zh');
    second.document.cookie = 'lang=; path=/; max-age=0';
    expect(second.localStorage.getItem('__tessarka_cookies__')).toBeNull();
  });

  it('leaves other origins to their engine', () => {
    const win = openWindow();
    install(win, { protocol: 'tessarka-app:', host: 'localhost' });
    win.document.cookie = 'a=1';
    expect(win.document.cookie).toBe('a=1');
    expect(win.localStorage.getItem('__tessarka_cookies__')).toBeNull();
  });
});
