import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { JSDOM, VirtualConsole } from 'jsdom';
import { describe, expect, it, vi } from 'vitest';
import { BUILTIN_START_DRAGGING, computeTabWidth, normalizeLanguage, startTabStrip } from '../pages/tabs.js';

const pages = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'pages');
const tabsHtml = fs.readFileSync(path.join(pages, 'tabs.html'), 'utf8');

const UA = {
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15',
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Safari/537.36',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15',
  other: 'Mozilla/5.0 (Haiku; x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)',
};

const reject = (text = 'command failed') => () => Promise.reject(text);
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
const snapshot = (tabs, activeTabId = null) => ({ tabs: tabs.map(([id, title = '']) => ({ id, title, url: '' })), activeTabId });

// A fresh page with a fake page API: `commands` answers by command name (default null), `current`
// is what window.getCurrent() answers.
/**
 * @param {{ userAgent?: string, lang?: string, commands?: Record<string, (args: any) => unknown>, current?: object,
 *   bridge?: boolean, pointer?: boolean }} [options]
 */
async function openStrip({ userAgent = UA.linux, lang, commands = {}, current, bridge = true, pointer = false } = {}) {
  const dom = new JSDOM(tabsHtml, { url: 'http://localhost/shell/tabs.html', virtualConsole: new VirtualConsole() });
  const win = dom.window;
  Object.defineProperty(win.navigator, 'userAgent', { value: userAgent });
  if (lang !== undefined) win.localStorage.setItem('tsr_lang', lang);
  if (pointer) {
    win.PointerEvent = class extends win.MouseEvent {
      constructor(type, init = {}) {
        super(type, init);
        this.pointerId = init.pointerId;
      }
    };
    win.Element.prototype.setPointerCapture = vi.fn();
  }
  const info = vi.spyOn(win.console, 'info').mockImplementation(() => {});
  const warn = vi.spyOn(win.console, 'warn').mockImplementation(() => {});
  const listeners = {};
  const invoke = vi.fn((name, args) => (commands[name] ? commands[name](args) : Promise.resolve(null)));
  if (bridge) {
    win.__TESSARKA__ = {
      core: { invoke },
      event: {
        listen: vi.fn(async (name, handler) => {
          listeners[name] = handler;
          return () => {};
        }),
      },
      window: { getCurrent: () => current ?? null },
    };
  }
  const strip = startTabStrip(win);
  if (strip) await strip.ready;
  const doc = win.document;
  const emit = async (payload) => {
    listeners['tabs-changed']({ event: 'tabs-changed', payload });
    await flush();
  };
  const calls = (name) => invoke.mock.calls.filter(([n]) => n === name).map(([, args]) => args);
  const drawn = () =>
    [...doc.querySelectorAll('#tabsContainer .tab')].map((tab) => ({
      label: tab.querySelector('.tab-title').textContent,
      active: tab.classList.contains('active'),
      close: tab.querySelector('.tab-close') !== null,
    }));
  const press = (target, init = {}) => {
    const Ctor = pointer ? win.PointerEvent : win.MouseEvent;
    const event = new Ctor(pointer ? 'pointerdown' : 'mousedown', { bubbles: true, cancelable: true, button: 0, ...init });
    target.dispatchEvent(event);
    return event;
  };
  const click = (target) => target.dispatchEvent(new win.MouseEvent('click', { bubbles: true, cancelable: true }));
  const dblclick = (target) => target.dispatchEvent(new win.MouseEvent('dblclick', { bubbles: true, cancelable: true }));
  return { win, doc, strip, invoke, emit, calls, drawn, press, click, dblclick, info, warn, $: (s) => doc.querySelector(s) };
}

describe('tab rendering', () => {
  const none = { lang: undefined };
  it.each([
    ['tab 1 alone is not drawn', none, snapshot([[1, 'workspace']], 1), []],
    [
      'workspace and a page tab',
      none,
      snapshot([[1, 'workspace'], [7, 'Deep learning survey']], 7),
      [
        { label: 'Home', active: false, close: false },
        { label: 'Deep learning survey', active: true, close: true },
      ],
    ],
    [
      'Chinese home label',
      { lang: '{"value":"zh"}' },
      snapshot([[1, 'workspace'], [6, 'x']], 1),
      [
        { label: '首页', active: true, close: false },
        { label: 'x', active: false, close: true },
      ],
    ],
    ['lone tab 7 has no close button', none, snapshot([[7, 'Paper']], 7), [{ label: 'Paper', active: true, close: false }]],
    [
      'empty title falls back to the id',
      none,
      snapshot([[1], [7, '']], 1),
      [
        { label: 'Home', active: true, close: false },
        { label: 'Tab 7', active: false, close: true },
      ],
    ],
    ['no active id', none, { tabs: [{ id: 7, title: 'a', url: '' }] }, [{ label: 'a', active: false, close: false }]],
    ['tabs that are not an array', none, { tabs: 'nope', activeTabId: 1 }, []],
  ])('%s', async (_name, options, payload, expected) => {
    const page = await openStrip(options);
    await page.emit(payload);
    expect(page.drawn()).toEqual(expected);
    expect(page.strip.state.visibleTabCount).toBe(expected.length);
  });

  it('shows a title holding markup as text', async () => {
    const page = await openStrip();
    const title = '<img src=x onerror="window.hacked=1"><b>bold</b>';
    await page.emit(snapshot([[1], [7, title]], 7));
    expect(page.drawn()[1].label).toBe(title);
    expect(page.$('#tabsContainer img, #tabsContainer b')).toBeNull();
  });

  it('asks for the tabs once the subscription stands, and redraws on every snapshot', async () => {
    const page = await openStrip();
    expect(page.win.__TESSARKA__.event.listen).toHaveBeenCalledWith('tabs-changed', expect.any(Function));
    expect(page.calls('get_tabs')).toHaveLength(1);
    await page.emit(snapshot([[1], [7, 'a'], [6, 'b']], 1));
    await page.emit(snapshot([[1], [6, 'b']], 6));
    expect(page.drawn().map((t) => t.label)).toEqual(['Home', 'b']);
  });

  it('shows a notice and calls nothing without the bridge', async () => {
    const page = await openStrip({ bridge: false });
    expect(page.strip).toBeNull();
    expect(page.$('#tabsContainer .error').textContent).not.toBe('');
  });
});

describe('language', () => {
  it.each([
    [undefined, 'en'],
    [42, 'en'],
    ['zh', 'zh'],
    [' ZH-tw ', 'zh'],
    ['en-GB', 'en'],
    ['fr', 'en'],
  ])('normalizeLanguage(%j) is %s', (value, expected) => {
    expect(normalizeLanguage(value)).toBe(expected);
  });

  it.each([
    ['{"value":"zh"}', '首页', 'zh-CN'],
    ['{"value":"en","expiresAtMs":null}', 'Home', 'en'],
    [undefined, 'Home', 'en'],
    ['zh', 'Home', 'en'], // not the settings format
    ['{"value":""}', 'Home', 'en'],
  ])('stored %s gives %s', async (stored, label, docLang) => {
    const page = await openStrip({ lang: stored });
    await page.emit(snapshot([[1], [7, 'a']], 1));
    expect(page.drawn()[0].label).toBe(label);
    expect(page.doc.documentElement.lang).toBe(docLang);
  });

  it.each([
    ['tsr_lang', '首页'],
    [null, '首页'], // a cleared storage names no key
    ['other_key', 'Home'],
  ])('a storage change of %s redraws with %s', async (key, label) => {
    const page = await openStrip();
    await page.emit(snapshot([[1], [7, 'a']], 1));
    page.win.localStorage.setItem('tsr_lang', '{"value":"zh"}');
    page.win.dispatchEvent(new page.win.StorageEvent('storage', { key }));
    expect(page.drawn()[0].label).toBe(label);
  });
});

describe('tab width', () => {
  it.each([
    [700, 4, 170],
    [200, 4, 72],
    [406, 2, 200],
    [10000, 3, 200],
  ])('container %ipx with %i tabs gives %ipx', async (available, count, width) => {
    expect(computeTabWidth({ available, count, fixed: 200, min: 72, gap: 6 })).toBe(width);
    const page = await openStrip();
    Object.defineProperty(page.$('#tabsContainer'), 'clientWidth', { get: () => available });
    await page.emit(snapshot([...Array(count)].map((_, i) => [i + 1, `t${i}`]), 1));
    expect(page.$('#tabsContainer').style.getPropertyValue('--tab-current-width')).toBe(`${width}px`);
  });

  it('reads the gap from the style variables', async () => {
    const page = await openStrip();
    page.doc.documentElement.style.setProperty('--tab-gap', '10px');
    Object.defineProperty(page.$('#tabsContainer'), 'clientWidth', { get: () => 700 });
    await page.emit(snapshot([[1], [2], [3], [4]], 1));
    expect(page.$('#tabsContainer').style.getPropertyValue('--tab-current-width')).toBe('167px');
  });

  it.each([
    ['no tab drawn', 700, snapshot([[1]], 1)],
    ['no measurable width', 0, snapshot([[1], [7]], 1)],
  ])('%s removes the override', async (_name, available, payload) => {
    const page = await openStrip();
    const container = page.$('#tabsContainer');
    Object.defineProperty(container, 'clientWidth', { get: () => available });
    await page.emit(snapshot([[1], [2], [3]], 1));
    container.style.setProperty('--tab-current-width', '99px');
    await page.emit(payload);
    expect(container.style.getPropertyValue('--tab-current-width')).toBe('');
  });
});

describe('tab clicks', () => {
  it.each([
    ['answers', {}],
    ['fail', { switch_tab: reject(), close_tab: reject() }],
  ])('switch and close when the commands %s', async (_name, commands) => {
    const page = await openStrip({ commands });
    await page.emit(snapshot([[1], [7, 'a']], 1));
    const [, tab7] = page.doc.querySelectorAll('.tab');
    page.click(tab7.querySelector('.tab-title'));
    page.click(tab7.querySelector('.tab-close'));
    await flush();
    expect(page.calls('switch_tab')).toEqual([{ tabId: 7 }]);
    expect(page.calls('close_tab')).toEqual([{ tabId: 7 }]);
    expect(page.drawn()).toHaveLength(2); // only a new snapshot changes the strip
  });
});

describe('dragging the window', () => {
  it.each([
    ['the empty strip', '.drag-spacer', {}, 1],
    ['the strip padding', '.tabs-root', {}, 1],
    ['a tab', '.tab-title', {}, 0],
    ['a close button', '.tab-close', {}, 0],
    ['a window button', '#winMax span', {}, 0],
    ['the secondary button', '.drag-spacer', { button: 2 }, 0],
  ])('a press on %s: drag requests as expected', async (_name, selector, init, expected) => {
    const page = await openStrip();
    await page.emit(snapshot([[1], [7, 'a']], 1));
    const event = page.press(page.$(selector), init);
    page.$(selector).dispatchEvent(new page.win.MouseEvent('mousemove', { bubbles: true, clientX: 300 }));
    await flush();
    expect(page.calls('start_window_drag')).toHaveLength(expected);
    expect(event.defaultPrevented).toBe(expected === 1);
  });

  it('ignores a press whose default was prevented, and makes one request per press', async () => {
    const page = await openStrip();
    const spacer = page.$('.drag-spacer');
    spacer.addEventListener('mousedown', (e) => e.preventDefault(), { once: true });
    page.press(spacer);
    page.press(spacer);
    page.press(spacer);
    await flush();
    expect(page.calls('start_window_drag')).toHaveLength(2);
  });

  it('uses pointer presses and captures the pointer when pointer events exist', async () => {
    const page = await openStrip({ pointer: true });
    page.press(page.$('.drag-spacer'), { pointerId: 5 });
    await flush();
    expect(page.calls('start_window_drag')).toHaveLength(1);
    expect(page.$('.tabs-root').setPointerCapture).toHaveBeenCalledWith(5);
  });

  it.each([
    ['the window drag', { label: 'main', startDragging: vi.fn() }, 'startDragging', null],
    ['the built-in command with the label', { label: 'main' }, null, { label: 'main' }],
    ['the built-in command with another label', { label: 'second' }, null, { label: 'second' }],
    ['the built-in command without a window', undefined, null, { label: 'main' }],
  ])('a failing drag command falls back to %s', async (_name, current, method, builtin) => {
    const page = await openStrip({ current, commands: { start_window_drag: reject() } });
    page.press(page.$('.drag-spacer'));
    await flush();
    if (method) expect(current[method]).toHaveBeenCalledTimes(1);
    expect(page.calls(BUILTIN_START_DRAGGING)).toEqual(builtin ? [builtin] : []);
    expect(page.warn).not.toHaveBeenCalled();
  });

  it('warns when every drag fails', async () => {
    const page = await openStrip({ commands: { start_window_drag: reject(), [BUILTIN_START_DRAGGING]: reject('no drag') } });
    page.press(page.$('.drag-spacer'));
    await flush();
    expect(page.warn).toHaveBeenCalledWith('[tabs] start_dragging failed', 'no drag');
  });

  it.each([
    ['.drag-spacer', 1],
    ['.tab-title', 0],
    ['#winClose', 0],
  ])('a double click on %s toggles maximise %i time(s)', async (selector, expected) => {
    const page = await openStrip();
    await page.emit(snapshot([[1], [7, 'a']], 1));
    page.dblclick(page.$(selector));
    await flush();
    expect(page.calls('toggle_window_maximize')).toHaveLength(expected);
    expect(page.calls('close_window')).toHaveLength(0);
  });
});

describe('window buttons', () => {
  it.each([
    ['Linux', UA.linux, 'os-win', true],
    ['Windows', UA.windows, 'os-win', true],
    ['a Mac', UA.mac, 'os-mac', false],
    ['another system', UA.other, null, false],
  ])('on %s', async (_name, userAgent, platformClass, wired) => {
    const page = await openStrip({ userAgent });
    const html = page.doc.documentElement;
    expect([...html.classList].filter((c) => c.startsWith('os-'))).toEqual(platformClass ? [platformClass] : []);
    expect(page.$('#windowControls').hidden).toBe(!wired);
    for (const id of ['#winMin', '#winMax', '#winClose']) page.click(page.$(id));
    await flush();
    const expected = wired ? [{}] : [];
    expect(page.calls('minimize_window')).toEqual(expected);
    expect(page.calls('toggle_window_maximize')).toEqual(expected);
    expect(page.calls('close_window')).toEqual(expected);
    if (platformClass === 'os-mac') expect(html.style.getPropertyValue('--tabs-pad-left')).toBe('92px');
  });

  it.each([
    ['the toggle answers true', { toggle_window_maximize: async () => true }, 'Restore'],
    ['the toggle answers false', { get_window_maximized: async () => true, toggle_window_maximize: async () => false }, 'Maximize'],
    ['the toggle answers no boolean', { toggle_window_maximize: async () => null, get_window_maximized: async () => true }, 'Restore'],
  ])('maximise title when %s', async (_name, commands, title) => {
    const page = await openStrip({ commands });
    page.click(page.$('#winMax'));
    await flush();
    expect(page.$('#winMax').title).toBe(title);
  });

  it.each([
    [true, 'Restore'],
    [false, 'Maximize'],
    ['yes', 'Maximize'],
  ])('start title for maximised state %j is %s', async (state, title) => {
    const page = await openStrip({ commands: { get_window_maximized: async () => state } });
    expect(page.$('#winMax').title).toBe(title);
  });
});

describe('window command fallbacks', () => {
  const win = (extra) => ({ label: 'main', ...extra });
  const failing = {
    minimize_window: reject(),
    toggle_window_maximize: reject(),
    get_window_maximized: reject(),
    close_window: reject(),
  };
  it.each([
    ['#winMin', 'minimizes through the window', win({ minimize: vi.fn() }), (w) => expect(w.minimize).toHaveBeenCalledTimes(1)],
    ['#winClose', 'closes through the window', win({ close: vi.fn() }), (w) => expect(w.close).toHaveBeenCalledTimes(1)],
    [
      '#winMax',
      'toggles through the window',
      win({ toggleMaximize: vi.fn(), isMaximized: vi.fn(async () => true) }),
      (w, page) => {
        expect(w.toggleMaximize).toHaveBeenCalledTimes(1);
        expect(page.$('#winMax').title).toBe('Restore');
      },
    ],
    [
      '#winMax',
      'restores a maximised window without a toggle',
      win({ isMaximized: vi.fn(async () => true), maximize: vi.fn(), unmaximize: vi.fn() }),
      (w) => {
        expect(w.unmaximize).toHaveBeenCalledTimes(1);
        expect(w.maximize).not.toHaveBeenCalled();
      },
    ],
    ['#winMax', 'maximises when only that is offered', win({ maximize: vi.fn() }), (w) => expect(w.maximize).toHaveBeenCalledTimes(1)],
    ['#winMax', 'leaves the title when nothing works', win({}), (_w, page) => expect(page.$('#winMax').title).toBe('Maximize')],
  ])('%s %s', async (button, _name, current, check) => {
    const page = await openStrip({ commands: failing, current });
    page.click(page.$(button));
    await flush();
    check(current, page);
  });

  it('logs each step with the page prefix', async () => {
    const page = await openStrip({ commands: { toggle_window_maximize: async () => true } });
    page.click(page.$('#winMax'));
    await flush();
    expect(page.info).toHaveBeenCalledWith('[tabs]', 'winMax click');
    expect(page.info).toHaveBeenCalledWith('[tabs]', 'invoke toggle_window_maximize:done', { result: true });
  });
});

describe('page documents', () => {
  it.each([
    ['?v=1712345678901', './tabs.css?v=1712345678901', './tabs.js?v=1712345678901'],
    ['?v=a%20b%26c', './tabs.css?v=a%20b%26c', './tabs.js?v=a%20b%26c'],
    ['', './tabs.css', './tabs.js'],
    ['?v=', './tabs.css', './tabs.js'],
  ])('tabs.html%s loads its style sheet and module with the stamp', (query, css, js) => {
    const dom = new JSDOM(tabsHtml, {
      url: `http://localhost/shell/tabs.html${query}`,
      runScripts: 'dangerously',
      virtualConsole: new VirtualConsole(),
    });
    const doc = dom.window.document;
    expect(doc.title).toBe('Tabs');
    expect(doc.querySelector('link[rel=stylesheet]').getAttribute('href')).toBe(css);
    const script = doc.querySelector('script[type=module]');
    expect(script.getAttribute('src')).toBe(js);
    const map = doc.querySelector('script[type=importmap]');
    const stamp = new URL(css, 'http://localhost/').search;
    if (!stamp) expect(map).toBeNull();
    else expect(JSON.parse(map.textContent).imports['./tabs-window.js']).toBe(`./tabs-window.js${stamp}`);
  });

  it("tabs.html's import map stamps every module the strip imports", () => {
    const dom = new JSDOM(tabsHtml, { url: 'http://localhost/shell/tabs.html?v=7', runScripts: 'dangerously', virtualConsole: new VirtualConsole() });
    const mapped = JSON.parse(dom.window.document.querySelector('script[type=importmap]').textContent).imports;
    const imported = new Set();
    for (const name of fs.readdirSync(pages).filter((file) => file.endsWith('.js'))) {
      const text = fs.readFileSync(path.join(pages, name), 'utf8');
      for (const [, module] of text.matchAll(/^(?:import|export)\s[^;]*?from '(\.\/[^']+)'/gms)) imported.add(module);
    }
    expect(Object.keys(mapped).sort()).toEqual([...imported].sort());
    for (const module of imported) expect(mapped[module]).toBe(`${module}?v=7`);
  });

  it('blank.html switches the window-open bridge off', () => {
    const html = fs.readFileSync(path.join(pages, 'blank.html'), 'utf8');
    const dom = new JSDOM(html, { runScripts: 'dangerously', virtualConsole: new VirtualConsole() });
    expect(dom.window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__).toBe(true);
    expect(dom.window.document.title).toBe('New Tab');
    expect(dom.window.document.body.textContent.trim()).toBe('New Tab');
  });
});
