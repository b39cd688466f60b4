// Tab strip of the main window: draws one tab per entry of the native tab list, switches and closes
// tabs through the native commands, and stands in for the missing window frame (drag area, double
// click to maximise, minimise/maximise/close buttons).
//
// Loaded as a module by tabs.html. It starts itself against the page's window; the exported pieces
// let tests start it against a window of their own. Its parts: tabs-language.js (the strip's
// language), tabs-window.js (the window frame) and tabs-draw.js (the tabs themselves).
import { LANG_STORAGE_KEY, syncDocumentLanguage } from './tabs-language.js';
import { createTabDrawing } from './tabs-draw.js';
import { createWindowCommands, detectPlatform, installDragHandlers, installWindowControls } from './tabs-window.js';

export { HOME_LABELS, LANG_STORAGE_KEY, normalizeLanguage } from './tabs-language.js';
export { computeTabWidth, getVisibleTabs } from './tabs-draw.js';
export { BUILTIN_START_DRAGGING } from './tabs-window.js';

export const LOG_PREFIX = '[tabs]';

const noop = () => {};

// The page API's pieces the strip uses; null where the bridge lacks them.
function bridgeOf(win) {
  const api = win.__TESSARKA__;
  const invokeFn = api && api.core && typeof api.core.invoke === 'function' ? api.core.invoke.bind(api.core) : null;
  const listenFn = api && api.event && typeof api.event.listen === 'function' ? api.event.listen.bind(api.event) : null;
  if (!invokeFn || !listenFn) return null;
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
  // Always a promise of the subscription, also when listening throws synchronously.
  const listen = (name, handler) => {
    try {
      return Promise.resolve(listenFn(name, handler));
    } catch (error) {
      return Promise.reject(error);
    }
  };
  return { invoke, listen, currentWindow };
}

function loggerOf(win) {
  return {
    info: (text, details) => {
      if (details === undefined) win.console.info(LOG_PREFIX, text);
      else win.console.info(LOG_PREFIX, text, details);
    },
    warn: (text, error) => win.console.warn(`${LOG_PREFIX} ${text}`, error),
  };
}

export function startTabStrip(win) {
  const doc = win.document;
  const container = doc.getElementById('tabsContainer');
  if (!container) return null;
  const root = container.closest('.tabs-root') || doc.querySelector('.tabs-root');

  const bridge = bridgeOf(win);
  if (!bridge) {
    const notice = doc.createElement('div');
    notice.className = 'error';
    notice.textContent = 'Desktop bridge not available: tabs cannot be shown.';
    container.replaceChildren(notice);
    return null;
  }

  const log = loggerOf(win);
  const state = { tabs: [], activeTabId: null, visibleTabCount: 0 };
  const commands = createWindowCommands({ invoke: bridge.invoke, currentWindow: bridge.currentWindow, log });
  const { render, updateTabMetrics } = createTabDrawing(win, container, state, bridge.invoke);

  function onTabsChanged(event) {
    const payload = (event && event.payload) || {};
    state.tabs = Array.isArray(payload.tabs) ? payload.tabs.filter((tab) => tab && typeof tab === 'object') : [];
    state.activeTabId = payload.activeTabId === undefined ? null : payload.activeTabId;
    syncDocumentLanguage(win);
    render();
  }

  function onStorage(event) {
    if (event.key !== null && event.key !== undefined && event.key !== LANG_STORAGE_KEY) return;
    syncDocumentLanguage(win);
    render();
  }

  syncDocumentLanguage(win);
  detectPlatform(win, doc.getElementById('windowControls'), log);
  installDragHandlers(win, root, commands, log);
  installWindowControls(doc, commands, log);
  if (typeof win.ResizeObserver === 'function') {
    // The strip's own size follows the window; the container's follows its content.
    const observer = new win.ResizeObserver(() => updateTabMetrics());
    observer.observe(container);
    if (root) observer.observe(root);
  }
  const subscribed = bridge.listen('tabs-changed', onTabsChanged);
  win.addEventListener('storage', onStorage);
  // The answer comes as a "tabs-changed" event, so ask only once the subscription stands.
  const ready = subscribed
    .catch(noop)
    .then(() => bridge.invoke('get_tabs'))
    .catch(noop);

  return {
    state,
    ready,
    render,
    updateTabMetrics,
    requestStartDragging: commands.requestStartDragging,
    toggleWindowMaximize: commands.toggleWindowMaximize,
  };
}

if (typeof window !== 'undefined' && window.document) startTabStrip(window);
