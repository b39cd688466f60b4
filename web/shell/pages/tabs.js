// Tab strip of the main window: draws one tab per entry of the native tab list, switches and closes
// tabs through the native commands, and stands in for the missing window frame (drag area, double
// click to maximise, minimise/maximise/close buttons).
//
// Loaded as a module by tabs.html. It starts itself against the page's window; the exported pieces
// let tests start it against a window of their own.

import { HOME_LABELS } from './locales.js';

export const LOG_PREFIX = '[tabs]';
export const LANG_STORAGE_KEY = 'tsr_lang';

// The shell's built-in drag command, last resort when both the native command and the window
// interface's drag are unavailable.
export const BUILTIN_START_DRAGGING = 'tessarka:window.start_dragging';

const WORKSPACE_TAB_ID = 1;
const DEFAULT_METRICS = { fixed: 200, min: 72, gap: 6 };
// A press or double click on any of these is the element's own, never a window gesture.
const NO_DRAG_SELECTOR = '.tab, .tab-close, .win-controls, .win-btn';

const noop = () => {};

export function normalizeLanguage(value) {
  if (typeof value !== 'string') return 'en';
  const lang = value.trim().toLowerCase();
  if (lang.startsWith('zh')) return 'zh';
  return 'en';
}

// Width of each tab: the fixed width when it fits, else an even share of the room, never below the
// minimum (the strip then scrolls sideways).
export function computeTabWidth({ available, count, fixed, min, gap }) {
  const share = Math.floor((available - Math.max(count - 1, 0) * gap) / count);
  return Math.max(min, Math.min(fixed, share));
}

export function getVisibleTabs(tabs) {
  // A lone workspace tab is not drawn: the strip stays empty until a second tab opens.
  if (tabs.length <= 1) return tabs.filter((tab) => tab.id !== WORKSPACE_TAB_ID);
  return tabs.slice();
}

export function startTabStrip(win) {
  const doc = win.document;
  const api = win.__TESSARKA__;
  const invokeFn = api && api.core && typeof api.core.invoke === 'function' ? api.core.invoke.bind(api.core) : null;
  const listenFn = api && api.event && typeof api.event.listen === 'function' ? api.event.listen.bind(api.event) : null;

  const container = doc.getElementById('tabsContainer');
  if (!container) return null;
  const root = container.closest('.tabs-root') || doc.querySelector('.tabs-root');
  const windowControls = doc.getElementById('windowControls');
  const winMin = doc.getElementById('winMin');
  const winMax = doc.getElementById('winMax');
  const winClose = doc.getElementById('winClose');

  if (!invokeFn || !listenFn) {
    const notice = doc.createElement('div');
    notice.className = 'error';
    notice.textContent = 'Desktop bridge not available: tabs cannot be shown.';
    container.replaceChildren(notice);
    return null;
  }

  const state = { tabs: [], activeTabId: null, visibleTabCount: 0 };

  const log = (text, details) => {
    if (details === undefined) win.console.info(LOG_PREFIX, text);
    else win.console.info(LOG_PREFIX, text, details);
  };
  // Always a promise, also when the bridge throws synchronously; commands without arguments get {}.
  const invoke = (name, args = {}) => {
    try {
      return Promise.resolve(invokeFn(name, args));
    } catch (error) {
      return Promise.reject(error);
    }
  };
  const currentWindow = () => {
    try {
      const windows = api.window;
      return windows && typeof windows.getCurrent === 'function' ? windows.getCurrent() || null : null;
    } catch {
      return null;
    }
  };
  const offers = (target, ...names) => !!target && names.every((name) => typeof target[name] === 'function');

  // --- language ---

  function getCurrentLanguage() {
    try {
      const raw = win.localStorage.getItem(LANG_STORAGE_KEY);
      if (raw !== null) {
        const stored = JSON.parse(raw);
        if (stored && typeof stored.value === 'string' && stored.value !== '') return normalizeLanguage(stored.value);
      }
    } catch {
      // not the settings format: counts as no stored language
    }
    try {
      const lang = doc.documentElement.lang;
      if (lang) return normalizeLanguage(lang);
    } catch {
      // fall through to the browser's language
    }
    try {
      const nav = win.navigator;
      return normalizeLanguage(nav.language || (nav.languages && nav.languages[0]) || 'en');
    } catch {
      return 'en';
    }
  }

  function getHomeLabel() {
    return HOME_LABELS[getCurrentLanguage()] || 'Home';
  }

  function syncDocumentLanguage() {
    const lang = getCurrentLanguage();
    doc.documentElement.lang = lang === 'zh' ? 'zh-CN' : 'en';
    return lang;
  }

  // --- platform ---

  function isWindows() {
    return doc.documentElement.classList.contains('os-win');
  }

  function detectPlatform() {
    try {
      const userAgent = (win.navigator && win.navigator.userAgent) || '';
      const isMac = /mac/i.test(userAgent);
      const isWin = /windows/i.test(userAgent);
      // The Linux window has no frame either: it gets the same drawn window buttons as Windows.
      const isLinux = /linux/i.test(userAgent);
      const html = doc.documentElement;
      html.classList.remove('os-mac', 'os-win');
      log('platform detection', { isMac, isWin, isLinux, userAgent });
      if (isMac) {
        html.classList.add('os-mac');
        if (windowControls) windowControls.hidden = true;
        if (!win.getComputedStyle(html).getPropertyValue('--tabs-pad-left').trim()) {
          html.style.setProperty('--tabs-pad-left', '92px');
        }
      } else if (isWin || isLinux) {
        html.classList.add('os-win');
        log('windows class enabled');
      }
    } catch {
      // a platform we cannot tell keeps no class
    }
  }

  // --- window commands, each with the window interface as fallback ---

  async function getWindowMaximized() {
    try {
      const result = await invoke('get_window_maximized');
      log('get_window_maximized', { result });
      return result;
    } catch {
      // fall back to the window interface
    }
    try {
      const current = currentWindow();
      if (!offers(current, 'isMaximized')) return null;
      const result = await current.isMaximized();
      log('window.isMaximized', { result });
      return result;
    } catch {
      return null;
    }
  }

  async function minimizeWindow() {
    try {
      log('invoke minimize_window:start');
      await invoke('minimize_window');
      log('invoke minimize_window:done');
      return true;
    } catch {
      // fall back to the window interface
    }
    try {
      const current = currentWindow();
      if (!offers(current, 'minimize')) return false;
      log('window.minimize:start');
      await current.minimize();
      log('window.minimize:done');
      return true;
    } catch {
      return false;
    }
  }

  async function toggleWindowMaximize() {
    try {
      log('invoke toggle_window_maximize:start');
      const result = await invoke('toggle_window_maximize');
      log('invoke toggle_window_maximize:done', { result });
      return result;
    } catch {
      // fall back to the window interface
    }
    try {
      const current = currentWindow();
      if (offers(current, 'toggleMaximize')) {
        log('window.toggleMaximize:start');
        await current.toggleMaximize();
        log('window.toggleMaximize:done');
      } else if (offers(current, 'isMaximized', 'maximize', 'unmaximize')) {
        const isMax = await current.isMaximized();
        log('window.isMaximized before toggle', { isMax });
        if (isMax) await current.unmaximize();
        else await current.maximize();
      } else if (offers(current, 'maximize')) {
        log('window.maximize:start');
        await current.maximize();
        log('window.maximize:done');
      } else {
        return null;
      }
    } catch {
      return null;
    }
    return getWindowMaximized();
  }

  async function closeWindow() {
    try {
      log('invoke close_window:start');
      await invoke('close_window');
      log('invoke close_window:done');
      return true;
    } catch {
      // fall back to the window interface
    }
    try {
      const current = currentWindow();
      if (!offers(current, 'close')) return false;
      log('window.close:start');
      await current.close();
      log('window.close:done');
      return true;
    } catch {
      return false;
    }
  }

  function setMaximizeTitle(maximized) {
    if (typeof maximized === 'boolean') winMax.title = maximized ? 'Restore' : 'Maximize';
  }

  function installWindowControls() {
    try {
      if (!isWindows() || !windowControls || !winMin || !winMax || !winClose) return;
      windowControls.hidden = false;
      log('installWindowControls', { hidden: windowControls.hidden });
      const onClick = (button, text, action) => {
        button.addEventListener('click', (event) => {
          event.preventDefault();
          event.stopPropagation();
          log(text);
          Promise.resolve(action()).catch(noop);
        });
      };
      onClick(winMin, 'winMin click', minimizeWindow);
      onClick(winMax, 'winMax click', async () => {
        const result = await toggleWindowMaximize();
        if (typeof result === 'boolean') setMaximizeTitle(result);
        else setMaximizeTitle(await getWindowMaximized());
      });
      onClick(winClose, 'winClose click', closeWindow);
      getWindowMaximized().then(setMaximizeTitle, noop);
    } catch {
      // the buttons then simply do nothing
    }
  }

  // --- dragging the window ---

  async function requestStartDragging() {
    // The native command first: page-side drags are unreliable in a window of child web views.
    try {
      await invoke('start_window_drag');
      return;
    } catch {
      // fall back to the window interface
    }
    const current = currentWindow();
    if (offers(current, 'startDragging')) return current.startDragging();
    const label = (current && typeof current.label === 'string' && current.label) || 'main';
    try {
      await invoke(BUILTIN_START_DRAGGING, { label });
    } catch (error) {
      win.console.warn(`${LOG_PREFIX} start_dragging failed`, error);
    }
  }

  function isWindowGesture(event) {
    if (event.defaultPrevented) return false;
    if (typeof event.button === 'number' && event.button !== 0) return false;
    const target = event.target;
    if (!target || target.nodeType !== 1) return false;
    return !target.closest(NO_DRAG_SELECTOR);
  }

  function installDragHandlers() {
    if (!root) return;
    const onPress = (event) => {
      if (!isWindowGesture(event)) return;
      if (event.cancelable) event.preventDefault();
      log('requestStartDragging');
      requestStartDragging().catch(noop);
      if (event.pointerId !== undefined && typeof root.setPointerCapture === 'function') {
        try {
          root.setPointerCapture(event.pointerId);
        } catch {
          // the pointer may already be gone
        }
      }
    };
    root.addEventListener(typeof win.PointerEvent === 'function' ? 'pointerdown' : 'mousedown', onPress);
    root.addEventListener('dblclick', (event) => {
      try {
        if (!isWindowGesture(event)) return;
        if (event.cancelable) event.preventDefault();
        event.stopPropagation();
        log('tabs-root dblclick toggle maximize');
        toggleWindowMaximize().catch(noop);
      } catch {
        // nothing to undo
      }
    });
  }

  // --- tabs ---

  function tabLabel(tab) {
    if (tab.id === WORKSPACE_TAB_ID) return getHomeLabel();
    if (typeof tab.title === 'string' && tab.title !== '') return tab.title;
    return `Tab ${tab.id}`;
  }

  function readMetric(style, name, fallback) {
    const value = Number.parseFloat(style.getPropertyValue(name));
    return Number.isFinite(value) ? value : fallback;
  }

  function updateTabMetrics() {
    const count = getVisibleTabs(state.tabs).length;
    state.visibleTabCount = count;
    // Measure with the tabs at their natural width: the container is as wide as its tabs, so
    // measuring it with a shrunken width in place would keep the tabs small after the window grows.
    container.style.removeProperty('--tab-current-width');
    if (count === 0) return;
    const style = win.getComputedStyle(doc.documentElement);
    const fixed = readMetric(style, '--tab-fixed-width', DEFAULT_METRICS.fixed);
    const min = readMetric(style, '--tab-min-width', DEFAULT_METRICS.min);
    const gap = readMetric(style, '--tab-gap', DEFAULT_METRICS.gap);
    const available = container.clientWidth;
    if (!(available > 0)) return;
    const width = computeTabWidth({ available, count, fixed, min, gap });
    container.style.setProperty('--tab-current-width', `${width}px`);
  }

  function render() {
    container.style.display = '';
    container.replaceChildren();
    const visible = getVisibleTabs(state.tabs);
    for (const tab of visible) {
      const element = doc.createElement('div');
      element.className = tab.id === state.activeTabId ? 'tab active' : 'tab';
      element.addEventListener('click', () => {
        invoke('switch_tab', { tabId: tab.id }).catch(noop);
      });
      const title = doc.createElement('span');
      title.className = 'tab-title';
      // Titles come from pages: always text, never markup.
      title.textContent = tabLabel(tab);
      element.append(title);
      if (visible.length > 1 && tab.id !== WORKSPACE_TAB_ID) {
        const close = doc.createElement('button');
        close.type = 'button';
        close.className = 'tab-close';
        close.title = 'Close tab';
        close.textContent = '×';
        close.addEventListener('click', (event) => {
          event.stopPropagation();
          invoke('close_tab', { tabId: tab.id }).catch(noop);
        });
        element.append(close);
      }
      container.append(element);
    }
    updateTabMetrics();
  }

  function onTabsChanged(event) {
    const payload = (event && event.payload) || {};
    state.tabs = Array.isArray(payload.tabs) ? payload.tabs.filter((tab) => tab && typeof tab === 'object') : [];
    state.activeTabId = payload.activeTabId === undefined ? null : payload.activeTabId;
    syncDocumentLanguage();
    render();
  }

  function onStorage(event) {
    if (event.key !== null && event.key !== undefined && event.key !== LANG_STORAGE_KEY) return;
    syncDocumentLanguage();
    render();
  }

  // --- start ---

  syncDocumentLanguage();
  detectPlatform();
  installDragHandlers();
  installWindowControls();
  if (typeof win.ResizeObserver === 'function') {
    // The strip's own size follows the window; the container's follows its content.
    const observer = new win.ResizeObserver(() => updateTabMetrics());
    observer.observe(container);
    if (root) observer.observe(root);
  }
  let subscribed;
  try {
    subscribed = Promise.resolve(listenFn('tabs-changed', onTabsChanged));
  } catch (error) {
    subscribed = Promise.reject(error);
  }
  win.addEventListener('storage', onStorage);
  // The answer comes as a "tabs-changed" event, so ask only once the subscription stands.
  const ready = subscribed
    .catch(noop)
    .then(() => invoke('get_tabs'))
    .catch(noop);

  return { state, ready, render, updateTabMetrics, requestStartDragging, toggleWindowMaximize };
}

if (typeof window !== 'undefined' && window.document) startTabStrip(window);
