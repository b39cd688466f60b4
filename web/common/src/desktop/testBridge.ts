// A stand-in for the page API that the native shell injects, recording every command call.
import { vi } from 'vitest';

import type { TessarkaBridge } from './types';

export function installFakeBridge(answer: (name: string, args?: Record<string, unknown>) => unknown = () => null) {
  const invoke = vi.fn(async (name: string, args?: Record<string, unknown>) => answer(name, args));
  const bridge: TessarkaBridge = {
    core: {
      invoke: invoke as NonNullable<TessarkaBridge['core']>['invoke'],
      convertFileSrc: (path, protocol = 'asset') => `${protocol}://localhost/${encodeURIComponent(path)}`,
    },
  };
  window.__TESSARKA__ = bridge;
  return { invoke, bridge };
}

const GLOBALS = [
  '__TESSARKA__',
  'isTessarkaDesktop',
  '__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__',
  '__tessarkaDesktopWindowOpenInstalled',
  '__tessarkaDesktopConsoleLoggingInstalled',
  '__tessarkaDesktopSuppressNextWindowOpen',
] as const;

export function removeDesktopGlobals() {
  for (const name of GLOBALS) delete (window as unknown as Record<string, unknown>)[name];
}
