// Drawing the tabs: one element per visible tab of the native tab list, with a close button on all
// but the workspace tab, and each tab's width fitted to the strip.
import { homeLabel } from './tabs-language.js';

export const WORKSPACE_TAB_ID = 1;
const DEFAULT_METRICS = { fixed: 200, min: 72, gap: 6 };

const noop = () => {};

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

function tabLabel(win, tab) {
  if (tab.id === WORKSPACE_TAB_ID) return homeLabel(win);
  if (typeof tab.title === 'string' && tab.title !== '') return tab.title;
  return `Tab ${tab.id}`;
}

function readMetric(style, name, fallback) {
  const value = Number.parseFloat(style.getPropertyValue(name));
  return Number.isFinite(value) ? value : fallback;
}

// Draws `state` ({ tabs, activeTabId, visibleTabCount }) into `container`; clicks switch and close
// tabs through the native commands.
export function createTabDrawing(win, container, state, invoke) {
  const doc = win.document;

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

  function tabElement(tab, closable) {
    const element = doc.createElement('div');
    element.className = tab.id === state.activeTabId ? 'tab active' : 'tab';
    element.addEventListener('click', () => {
      invoke('switch_tab', { tabId: tab.id }).catch(noop);
    });
    const title = doc.createElement('span');
    title.className = 'tab-title';
    // Titles come from pages: always text, never markup.
    title.textContent = tabLabel(win, tab);
    element.append(title);
    if (closable) {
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
    return element;
  }

  function render() {
    container.style.display = '';
    container.replaceChildren();
    const visible = getVisibleTabs(state.tabs);
    for (const tab of visible) container.append(tabElement(tab, visible.length > 1 && tab.id !== WORKSPACE_TAB_ID));
    updateTabMetrics();
  }

  return { render, updateTabMetrics };
}
