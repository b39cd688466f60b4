// In the desktop, pages opened in a new window become tabs of the shell (`open_tab`).
import { getDesktopInvoke, normalizeDesktopOpenPath } from './bridge';
import { DESKTOP_COMMANDS } from './types';

function resolveOpenAddress(raw: string): string | null {
  if (raw.startsWith('/')) return normalizeDesktopOpenPath(raw);
  try {
    return normalizeDesktopOpenPath(new URL(raw, window.location.href).href);
  } catch {
    return null;
  }
}

const opensNewWindow = (target: string) => target === '_blank' || target === '__blank';

function openTab(url: string): void {
  const invoke = getDesktopInvoke();
  if (!invoke) return;
  invoke(DESKTOP_COMMANDS.openTab, { url }).catch((error: unknown) => {
    console.warn(`[desktop] ${DESKTOP_COMMANDS.openTab} failed`, error);
  });
}

function isIgnoredHref(href: string | null): boolean {
  if (href === null) return true;
  const trimmed = href.trim();
  return trimmed === '' || trimmed === '#' || trimmed.toLowerCase().startsWith('javascript:');
}

export function installDesktopWindowOpenBridge(): void {
  if (typeof window === 'undefined') return;
  if (window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__) return;
  if (!getDesktopInvoke()) return;
  if (window.__tessarkaDesktopWindowOpenInstalled) return;
  window.__tessarkaDesktopWindowOpenInstalled = true;

  const pageOpen = window.open.bind(window);

  window.open = function (url?: string | URL, target?: string, features?: string): Window | null {
    if (opensNewWindow(target ?? '')) {
      const raw = url === undefined || url === null ? '' : String(url);
      const resolved = raw ? resolveOpenAddress(raw) : null;
      if (resolved) {
        if (window.__tessarkaDesktopSuppressNextWindowOpen === resolved) {
          window.__tessarkaDesktopSuppressNextWindowOpen = null;
          return null;
        }
        openTab(resolved);
        return null;
      }
    }
    return pageOpen(url, target, features);
  };

  document.addEventListener(
    'click',
    (event: MouseEvent) => {
      try {
        if (event.defaultPrevented) return;
        if (typeof event.button === 'number' && event.button !== 0) return;
        const target = event.target;
        if (!(target instanceof Element)) return;
        const anchor = target.closest('a[target="_blank"], a[target="__blank"]');
        if (!anchor) return;
        const href = anchor.getAttribute('href');
        if (isIgnoredHref(href)) return;
        const resolved = resolveOpenAddress(href as string);
        if (!resolved) return;
        event.preventDefault();
        // The page's own click handler may also call window.open with this address: open once.
        window.__tessarkaDesktopSuppressNextWindowOpen = resolved;
        openTab(resolved);
      } catch {
        // A failing click bridge must never break the page's own handling.
      }
    },
    true,
  );
}
