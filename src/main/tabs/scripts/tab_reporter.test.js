import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { JSDOM, VirtualConsole } from 'jsdom';
import { describe, expect, it } from 'vitest';

const reporter = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), 'tab_reporter.js'), 'utf8');
const EVENT = 'tessarka-tab-meta';
const ROUTE_KEY = '__tessarka_route';
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

// A page at `url` with `html`, a page API whose emits are recorded (none with `api: false`), and
// the reporter run in it with the config the native side writes.
function openTab({ url, html = '<!doctype html><html><head></head><body></body></html>', label, routeKey = null, api = true }) {
  const dom = new JSDOM(html, { url, runScripts: 'outside-only', virtualConsole: new VirtualConsole() });
  const win = dom.window;
  const emitted = [];
  if (api) {
    win.__TESSARKA__ = {
      event: {
        emit(name, payload) {
          emitted.push([name, { ...payload }]);
          return Promise.reject('refused');
        },
      },
    };
  }
  win.eval(`${reporter}(${JSON.stringify({ label, event: EVENT, routeKey })});`);
  return {
    win,
    emitted,
    setTitle(text) {
      win.document.title = text;
    },
  };
}

const meta = (label, title, url) => [EVENT, { label, title, url }];

describe('tab reporter, pooled tab', () => {
  it.each([
    ['a title in the markup is reported at once', '<title>From Markup</title>', [meta('ext7', 'From Markup', 'https://example.test/m')]],
    ['an empty title is not reported', '<title></title>', []],
    ['no title element yet: nothing to report', '', []],
  ])('%s', async (_name, head, expected) => {
    const tab = openTab({ url: 'https://example.test/m', html: `<html><head>${head}</head></html>`, label: 'ext7' });
    await flush();
    expect(tab.emitted).toEqual(expected);
    expect(tab.win.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__).toBe(true);
  });

  it('follows a title element the parser makes later, and its changes, once per new title', async () => {
    const tab = openTab({ url: 'https://example.test/l', label: 'ext7' });
    const { document } = tab.win;
    document.body.append(document.createElement('p'));
    const title = document.createElement('title');
    title.textContent = 'Later';
    document.head.append(title);
    await flush();
    tab.setTitle('Later Still');
    await flush();
    tab.setTitle('Later Still');
    await flush();
    expect(tab.emitted).toEqual([meta('ext7', 'Later', 'https://example.test/l'), meta('ext7', 'Later Still', 'https://example.test/l')]);
  });

  it('leaves history alone and reports the address only with a new title', async () => {
    const tab = openTab({ url: 'https://example.test/a?b#c', html: '<title>A</title>', label: 'ext7' });
    expect(['pushState', 'replaceState'].filter((name) => Object.hasOwn(tab.win.history, name))).toEqual([]);
    tab.win.history.pushState(null, '', '/other');
    await flush();
    expect(tab.emitted).toEqual([meta('ext7', 'A', 'https://example.test/a?b#c')]);
    tab.setTitle('B');
    await flush();
    expect(tab.emitted[1]).toEqual(meta('ext7', 'B', 'https://example.test/other'));
  });
});

describe('tab reporter, workspace tab', () => {
  const routeUrl = `http://localhost/index.html?${ROUTE_KEY}=%2Fapp%2Fsearch%3Fq%3Da%2Bb%2520c`;

  it.each([
    ['the route the page was opened on', routeUrl, '/app/search?q=a+b%20c'],
    ['the address when the route is empty', `http://localhost/index.html?${ROUTE_KEY}=`, `http://localhost/index.html?${ROUTE_KEY}=`],
    ['the address without a route', 'http://localhost/app/library', 'http://localhost/app/library'],
  ])('reports %s', (_name, url, reported) => {
    const tab = openTab({ url, label: 'app', routeKey: ROUTE_KEY });
    expect(tab.emitted).toEqual([meta('app', '', reported)]);
  });

  it('reports after history moves and title changes, only when something changed', async () => {
    const tab = openTab({ url: routeUrl, html: '<title>Search</title>', label: 'app', routeKey: ROUTE_KEY });
    tab.win.history.replaceState(null, '', '/app/search?q=x');
    expect(tab.emitted).toHaveLength(1);
    await flush();
    tab.win.history.pushState(null, '', '/app/search?q=x');
    await flush();
    tab.setTitle('Library');
    await flush();
    tab.win.history.pushState(null, '', '/app/library');
    tab.win.history.back();
    await new Promise((resolve) => tab.win.addEventListener('popstate', resolve, { once: true }));
    await flush();
    expect(tab.emitted).toEqual([
      meta('app', 'Search', '/app/search?q=a+b%20c'),
      meta('app', 'Search', 'http://localhost/app/search?q=x'),
      meta('app', 'Library', 'http://localhost/app/search?q=x'),
      meta('app', 'Library', 'http://localhost/app/library'),
      meta('app', 'Library', 'http://localhost/app/search?q=x'),
    ]);
  });
});

describe('tab reporter, without what it needs', () => {
  it.each([
    ['no page API', { api: false, label: 'ext7' }],
    ['no label', { label: '' }],
  ])('%s: sends nothing and stays quiet', async (_name, options) => {
    const tab = openTab({ url: 'https://example.test/', html: '<title>X</title>', ...options });
    tab.setTitle('Y');
    await flush();
    expect(tab.emitted).toEqual([]);
    expect(tab.win.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__).toBe(true);
  });
});
