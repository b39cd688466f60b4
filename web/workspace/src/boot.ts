// Page preparation that must happen before the first render: the shell's initial route moves into
// the address before the router reads it, and the desktop hooks are in place before any component
// logs or opens a window.
import { getSiteUrl } from '@tessarka/common/env';
import { installDesktopConsoleFileLogging, installDesktopWindowOpenBridge, normalizeInitialRouteFromQuery } from '@tessarka/common/desktop';
import { setupViewportHeight } from './utils/page';

/** Marks the root element with the operating system, for the font choice. */
export function applyOsClass(userAgent: string = navigator.userAgent): void {
  try {
    const root = document.documentElement;
    root.classList.remove('os-mac', 'os-win');
    if (/Mac|Macintosh|Mac OS X/i.test(userAgent)) root.classList.add('os-mac');
    else if (/Windows/i.test(userAgent)) root.classList.add('os-win');
  } catch {
    // a missing class list changes nothing
  }
}

function updateMetaTags(): void {
  const site = getSiteUrl();
  // Without a public site address (the desktop build) the document's own tags stay.
  if (!site) return;
  const logo = `${site}/assets/logo.png`;
  document.getElementById('twitter-image-meta')?.setAttribute('content', logo);
  document.getElementById('canonical-link')?.setAttribute('href', site);
  const og = document.querySelector('meta[property="og:image"]');
  if (og && og.id === 'og-image-meta') og.setAttribute('content', logo);
}

export function setupDynamicMetaTags(): void {
  try {
    updateMetaTags();
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', () => updateMetaTags(), { once: true });
    }
  } catch {
    // the tags are cosmetic
  }
}

export function preparePage(): void {
  normalizeInitialRouteFromQuery();
  setupViewportHeight();
  applyOsClass();
  setupDynamicMetaTags();
  installDesktopWindowOpenBridge();
  installDesktopConsoleFileLogging();
}
