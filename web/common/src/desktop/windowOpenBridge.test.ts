import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from './testBridge';
import { installDesktopWindowOpenBridge } from './windowOpenBridge';

const originalOpen = window.open;
let pageOpen: ReturnType<typeof vi.fn>;

beforeEach(() => {
  pageOpen = vi.fn(() => null);
  window.open = pageOpen as unknown as typeof window.open;
});
afterEach(() => {
  window.open = originalOpen;
  removeDesktopGlobals();
  document.body.innerHTML = '';
  window.history.replaceState(null, '', '/');
  vi.restoreAllMocks();
});

function install(path = '/') {
  window.history.replaceState(null, '', path);
  const fake = installFakeBridge();
  installDesktopWindowOpenBridge();
  return fake;
}

const tabsOpened = (invoke: ReturnType<typeof vi.fn>) =>
  invoke.mock.calls.filter(([name]) => name === 'open_tab').map(([, args]) => (args as { url: string }).url);

function clickAnchor(href: string, options: { target?: string; button?: number } = {}) {
  const anchor = document.createElement('a');
  anchor.setAttribute('href', href);
  anchor.setAttribute('target', options.target ?? '_blank');
  anchor.innerHTML = '<span>label</span>';
  document.body.appendChild(anchor);
  const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: options.button ?? 0 });
  // Record whether the bridge took the click, then keep jsdom from navigating.
  let taken = false;
  window.addEventListener(
    'click',
    (e) => {
      taken = e.defaultPrevented;
      e.preventDefault();
    },
    { once: true },
  );
  anchor.querySelector('span')!.dispatchEvent(event);
  return { defaultPrevented: taken };
}

describe('window.open in the desktop', () => {
  it.each([
    ['an own route in a new window', '/app/search', '_blank', '/', ['/app/search']],
    ['the double-underscore target', '/app/library', '__blank', '/', ['/app/library']],
    ['a relative address, resolved against the page', 'papers/1', '_blank', '/app/library', ['http://localhost:3000/app/papers/1']],
    ['a URL object', new URL('https://example.org/x'), '_blank', '/', ['https://example.org/x']],
    ['feeds landing from a Chinese page', '/feeds-landing', '_blank', '/zh/home', ['/zh/feeds-landing']],
    ['feeds landing from any other page', '/feeds-landing', '_blank', '/app/search', ['/en/feeds-landing']],
  ])('%s opens a tab and returns null', (_name, url, target, page, tabs) => {
    const { invoke } = install(page);
    expect(window.open(url, target)).toBeNull();
    expect(tabsOpened(invoke)).toEqual(tabs);
    expect(pageOpen).not.toHaveBeenCalled();
  });

  it.each([
    ['no target', ['https://example.org/'], ['https://example.org/', undefined, undefined]],
    ['target _self', ['/app/search', '_self'], ['/app/search', '_self', undefined]],
    ['an empty address', ['', '_blank', 'noopener'], ['', '_blank', 'noopener']],
    ['no arguments', [], [undefined, undefined, undefined]],
  ])('%s falls through to the page window', (_name, args, received) => {
    const { invoke } = install();
    (window.open as (...a: unknown[]) => Window | null)(...args);
    expect(pageOpen).toHaveBeenCalledWith(...received);
    expect(tabsOpened(invoke)).toEqual([]);
  });

  it('a failing open_tab is only logged', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    installFakeBridge(() => {
      throw 'No available preallocated tabs on Windows';
    });
    installDesktopWindowOpenBridge();
    window.open('/app/search', '_blank');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(warn.mock.calls[0]).toEqual(['[desktop] open_tab failed', 'No available preallocated tabs on Windows']);
    expect(pageOpen).not.toHaveBeenCalled();
  });

  it('is not installed where the shell disables it, nor twice', () => {
    window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__ = true;
    install();
    expect(window.open).toBe(pageOpen);
    delete window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__;
    installDesktopWindowOpenBridge();
    const bridged = window.open;
    installDesktopWindowOpenBridge();
    expect(window.open).toBe(bridged);
    expect(bridged).not.toBe(pageOpen);
  });
});

describe('anchors with a new-window target', () => {
  it('a click opens one tab, and the page handler\'s own window.open of that address opens nothing once', () => {
    const { invoke } = install('/app/library');
    const event = clickAnchor('papers/1');
    expect(event.defaultPrevented).toBe(true);
    expect(window.__tessarkaDesktopSuppressNextWindowOpen).toBe('http://localhost:3000/app/papers/1');
    expect(window.open('http://localhost:3000/app/papers/1', '_blank')).toBeNull();
    expect(window.__tessarkaDesktopSuppressNextWindowOpen).toBeNull();
    expect(tabsOpened(invoke)).toEqual(['http://localhost:3000/app/papers/1']);
    window.open('http://localhost:3000/app/papers/1', '_blank');
    expect(tabsOpened(invoke)).toHaveLength(2);
  });

  it.each([
    ['#', {}],
    ['javascript:void(0)', {}],
    ['', {}],
    ['/app/search', { button: 1 }],
    ['/app/search', { target: '_self' }],
  ])('href %j %j is left to the page', (href, options) => {
    const { invoke } = install();
    const event = clickAnchor(href, options);
    expect(event.defaultPrevented).toBe(false);
    expect(tabsOpened(invoke)).toEqual([]);
  });
});
