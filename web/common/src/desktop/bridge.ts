// The thin layer through which the page talks to the native shell. Outside the desktop every
// function degrades to plain browser behaviour or to a rejected promise; nothing throws at load.
import { getDesktopDeepLinkScheme } from '../config/env';
import { DESKTOP_COMMANDS, type DesktopEvent, type DesktopWindowHandle, type TessarkaBridge, type Unlisten } from './types';

export function getDesktopBridge(): TessarkaBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__TESSARKA__;
}

export function isDesktopRuntime(): boolean {
  if (typeof window === 'undefined') return false;
  return !!window.isTessarkaDesktop || !!window.__TESSARKA__;
}

export const isDesktopPackaged = (): boolean => isDesktopRuntime();

export function getDesktopInvoke() {
  const invoke = getDesktopBridge()?.core?.invoke;
  return typeof invoke === 'function' ? invoke : undefined;
}

export function desktopInvoke<T = unknown>(name: string, args?: Record<string, unknown>): Promise<T> {
  if (!isDesktopRuntime()) return Promise.reject(new Error('Desktop runtime is not available'));
  const invoke = getDesktopInvoke();
  if (!invoke) return Promise.reject(new Error('Desktop invoke interface is not available'));
  return invoke<T>(name, args);
}

/** The id of the workspace's own tab in the tab strip. */
export const WORKSPACE_TAB_ID = 1;

/** Brings the workspace's tab to the front (from a page shown in a tab of its own). */
export function showWorkspaceTab(): Promise<unknown> {
  return desktopInvoke(DESKTOP_COMMANDS.switchTab, { tabId: WORKSPACE_TAB_ID });
}

/** The address through which the web view loads a local file. */
export function convertFileSrc(path: string, protocol = 'asset'): string {
  const convert = getDesktopBridge()?.core?.convertFileSrc;
  if (typeof convert === 'function') return convert(path, protocol);
  return `${protocol}://localhost/${encodeURIComponent(path)}`;
}

export function listenDesktopEvent<T = unknown>(
  name: string,
  handler: (event: DesktopEvent<T>) => void,
): Promise<Unlisten> {
  const listen = getDesktopBridge()?.event?.listen;
  if (typeof listen !== 'function') return Promise.reject(new Error('Desktop event interface is not available'));
  return listen<T>(name, handler);
}

export function getCurrentDesktopWindow(): DesktopWindowHandle | undefined {
  const getCurrent = getDesktopBridge()?.window?.getCurrent;
  return typeof getCurrent === 'function' ? getCurrent() : undefined;
}

export async function openSystemUrl(url: string): Promise<boolean> {
  if (!isDesktopRuntime()) return false;
  const invoke = getDesktopInvoke();
  if (!invoke) return false;
  try {
    await invoke(DESKTOP_COMMANDS.openSystemUrl, { url });
    return true;
  } catch (error) {
    console.warn(`[desktop] ${DESKTOP_COMMANDS.openSystemUrl} failed`, error);
    return false;
  }
}

export async function openExternalUrl(url: string, target = '_self'): Promise<void> {
  if (await openSystemUrl(url)) return;
  window.open(url, target);
}

/**
 * Shows an address in a tab of the shell (`open_tab`); outside the desktop, or when the shell
 * refuses, in a browser window with the target. It calls the command itself rather than going
 * through `window.open`: pooled tabs carry no window-open bridge, and there a new window opens
 * nothing at all.
 */
export async function openDesktopTab(url: string, target = '_blank'): Promise<void> {
  if (isDesktopRuntime() && getDesktopInvoke()) {
    try {
      await desktopInvoke(DESKTOP_COMMANDS.openTab, { url });
      return;
    } catch (error) {
      console.warn(`[desktop] ${DESKTOP_COMMANDS.openTab} failed`, error);
    }
  }
  window.open(url, target);
}

export const getDesktopCallbackUrl = (path = ''): string => `${getDesktopDeepLinkScheme()}://callback${path}`;

export const localePrefixFromPath = (path: string): '/zh' | '/en' => (path.startsWith('/zh') ? '/zh' : '/en');

export function normalizeDesktopOpenPath(address: string): string {
  if (!address.startsWith('/')) return address;
  if (address === '/feeds-landing') {
    const current = typeof window === 'undefined' ? '' : window.location.pathname;
    return `${localePrefixFromPath(current)}/feeds-landing`;
  }
  return address;
}

export function fileUrlToPath(text: string): string {
  try {
    const url = new URL(text);
    if (url.protocol !== 'file:') return text;
    const path = decodeURIComponent(url.pathname);
    return /^\/[A-Za-z]:/.test(path) ? path.slice(1) : path;
  } catch {
    return text.replace(/^file:\/\//, '');
  }
}

export function resolveDesktopAttachmentUrl(source: string | null | undefined): string | null | undefined {
  if (!source || source.startsWith('blob:')) {
    console.info('[PDF-DEBUG] attachment passthrough', source);
    return source;
  }
  if (source.startsWith('file://')) {
    if (!isDesktopRuntime()) {
      console.info('[PDF-DEBUG] attachment passthrough', source);
      return source;
    }
    const converted = convertFileSrc(fileUrlToPath(source), 'asset');
    console.info('[PDF-DEBUG] attachment converted', { input: source, converted });
    return converted;
  }
  console.info('[PDF-DEBUG] attachment passthrough', source);
  return source;
}
