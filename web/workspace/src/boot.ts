// Page preparation that must happen before the first render: the shell's initial route moves into
// the address before the router reads it, and the desktop hooks are in place before any component
// logs or opens a window.
import { installDesktopConsoleFileLogging, installDesktopWindowOpenBridge, normalizeInitialRouteFromQuery } from './desktop';
import { setupViewportHeight } from './utils/page';

export function preparePage(): void {
  normalizeInitialRouteFromQuery();
  setupViewportHeight();
  installDesktopWindowOpenBridge();
  installDesktopConsoleFileLogging();
}
