import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { JSDOM, VirtualConsole } from 'jsdom';
import { describe, expect, it } from 'vitest';

const here = path.dirname(fileURLToPath(import.meta.url));
const pageApi = fs.readFileSync(path.join(here, 'page_api.js'), 'utf8');
const eventDelivery = fs.readFileSync(path.join(here, 'event_delivery.js'), 'utf8');

const commands = {
  listen: 'tessarka:event.listen',
  unlisten: 'tessarka:event.unlisten',
  emit: 'tessarka:event.emit',
  isMaximized: 'tessarka:window.is_maximized',
  toggleMaximize: 'tessarka:window.toggle_maximize',
  startDragging: 'tessarka:window.start_dragging',
};
const own = { protocol: 'http:', host: 'localhost' };

// A document at `url` with the page API installed over a recording transport, called the way the
// native side calls it: the config, then a function that makes the transport.
function openPage(url = 'http://localhost/index.html') {
  const dom = new JSDOM('<!doctype html><title>t</title>', { url, runScripts: 'outside-only', virtualConsole: new VirtualConsole() });
  const win = dom.window;
  const calls = [];
  win.made = 0;
  win.recordingTransport = (name, body) => {
    calls.push([name, ArrayBuffer.isView(body) ? 'bytes' : body]);
    if (name === 'fail') return Promise.reject('boom');
    if (name === 'throws') throw 'thrown';
    if (name === commands.listen) return Promise.resolve(body.handler);
    if (name === commands.isMaximized) return Promise.resolve(true);
    return Promise.resolve(null);
  };
  const install = (label) =>
    win.eval(`${pageApi}(${JSON.stringify({ label, commands })}, function () {\nreturn (\nwindow.made++, window.recordingTransport\n);\n});`);
  const deliver = (event, payload, origin = own) =>
    win.eval(`${eventDelivery}(${JSON.stringify({ ...origin, event, payload })});`);
  install('tabbar');
  return { win, api: win.__TESSARKA__, calls, install, deliver };
}

describe('page API', () => {
  it('invokes commands through the transport and settles with their answers', async () => {
    const { api, calls } = openPage();
    const out = [];
    out.push(await api.core.invoke('get_tabs'));
    await api.core.invoke('copy_image_to_clipboard', new Uint8Array([1]));
    for (const name of ['fail', 'throws']) await api.core.invoke(name, { a: 1 }).catch((e) => out.push(`rejected ${e}`));
    const current = api.window.getCurrent();
    out.push(current.label, await current.isMaximized(), await current.toggleMaximize(), await current.startDragging());
    out.push(await api.event.emit('tessarka-tab-meta'));
    expect(out).toEqual([null, 'rejected boom', 'rejected thrown', 'tabbar', true, undefined, undefined, undefined]);
    expect(calls).toEqual([
      ['get_tabs', {}],
      ['copy_image_to_clipboard', 'bytes'],
      ['fail', { a: 1 }],
      ['throws', { a: 1 }],
      [commands.isMaximized, {}],
      [commands.toggleMaximize, {}],
      [commands.startDragging, {}],
      [commands.emit, { event: 'tessarka-tab-meta', payload: null }],
    ]);
  });

  it.each([
    ['/home/u/a b.pdf', undefined, 'asset://localhost/%2Fhome%2Fu%2Fa%20b.pdf'],
    ['/x', 'stream', 'stream://localhost/%2Fx'],
  ])('convertFileSrc(%j, %j) is %j', (file, protocol, expected) => {
    expect(openPage().api.core.convertFileSrc(file, protocol)).toBe(expected);
  });

  it('delivers events to listeners of the own origin until they unlisten', async () => {
    const page = openPage();
    const got = [];
    const unlisten = await page.api.event.listen('tabs-changed', (e) => got.push(e));
    page.deliver('tabs-changed', { activeTabId: 1 });
    page.deliver('tabs-changed', 2, { protocol: 'https:', host: 'localhost' });
    page.deliver('tabs-changed', 3, { protocol: 'http:', host: 'evil.example' });
    page.deliver('other', 4);
    unlisten();
    unlisten();
    page.deliver('tabs-changed', 5);
    expect(got).toEqual([{ event: 'tabs-changed', id: 1, payload: { activeTabId: 1 } }]);
    expect(page.calls.filter(([name]) => name !== commands.listen)).toEqual([[commands.unlisten, { event: 'tabs-changed', id: 1 }]]);
    await expect(page.api.event.listen('x', 'not a function')).rejects.toBe('event handler must be a function');
  });

  it('stays in place: a second run and page scripts change nothing', () => {
    const page = openPage();
    page.install('other');
    page.win.eval('window.__TESSARKA__ = 5; delete window.__TESSARKA__;');
    expect(page.win.__TESSARKA__).toBe(page.api);
    expect(page.api.window.getCurrent().label).toBe('tabbar');
    expect(page.win.made).toBe(1);
    expect(Object.isFrozen(page.api) && Object.keys(page.api)).toEqual(['core', 'event', 'window']);
  });

  it('event delivery does nothing in a document without the page API', () => {
    const dom = new JSDOM('', { url: 'http://localhost/', runScripts: 'outside-only' });
    expect(() => dom.window.eval(`${eventDelivery}(${JSON.stringify({ ...own, event: 'e', payload: 1 })});`)).not.toThrow();
  });
});
