// The desktop update flow: ask the native side for an update, confirm with the user, install.
// One flow runs at a time; the automatic check runs the latest registered runner every 30 minutes.
import type { TFunction } from 'i18next';

import { showCommonModal } from '../../components/Modal';
import { DESKTOP_COMMANDS, desktopInvoke } from '@tessarka/common/desktop';

export const MENU_EVENT_CHECK_FOR_UPDATES = 'tessarka-check-for-updates';
export const AUTO_CHECK_INTERVAL_MS = 1_800_000;
export const UPDATER_TOAST_KEY = 'desktop-updater';
const ERROR_TOAST_SECONDS = 4;

export type UpdateMode = 'manual' | 'automatic';

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  body?: string | null;
  date?: string | null;
}

type ToastArgs = { key: string; content: string; duration?: number };
export interface UpdaterMessageApi {
  loading: (args: ToastArgs) => unknown;
  success: (args: ToastArgs) => unknown;
  error: (args: ToastArgs) => unknown;
  destroy: (key?: string) => void;
}

export interface UpdateFlowOptions {
  t: TFunction | ((key: string, options?: Record<string, unknown>) => string);
  messageApi: UpdaterMessageApi;
  mode?: UpdateMode;
}

let running: Promise<void> | null = null;

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  const text = error === undefined || error === null ? '' : String(error);
  return text === '' ? 'Unknown error' : text;
}

function askToInstall(title: string, content: string, t: UpdateFlowOptions['t']): Promise<boolean> {
  return new Promise((resolve) => {
    showCommonModal({
      title,
      content,
      maskClosable: false,
      confirmProps: { text: t('common.confirm'), callback: () => resolve(true) },
      cancelProps: { text: t('common.cancel'), callback: () => resolve(false) },
    });
  });
}

async function flow({ t, messageApi, mode = 'manual' }: UpdateFlowOptions): Promise<void> {
  const manual = mode === 'manual';
  let installing = false;
  console.log('[updater-ui] check_for_update triggered', { mode });
  if (manual) messageApi.loading({ key: UPDATER_TOAST_KEY, content: t('userMenu.updater.checking'), duration: 0 });
  try {
    console.log('[updater-ui] invoking check_for_update');
    const info = await desktopInvoke<UpdateInfo | null>(DESKTOP_COMMANDS.checkForUpdate);
    if (!info) {
      console.log('[updater-ui] no update available');
      if (manual) messageApi.success({ key: UPDATER_TOAST_KEY, content: t('userMenu.updater.noUpdate') });
      return;
    }
    console.log('[updater-ui] update available', {
      currentVersion: info.currentVersion,
      version: info.version,
      date: info.date ?? null,
      hasNotes: typeof info.body === 'string' && info.body.trim() !== '',
    });
    if (manual) messageApi.destroy(UPDATER_TOAST_KEY);
    const title = t('userMenu.updater.available', { version: info.version });
    const confirmed = await askToInstall(title, t('userMenu.updater.confirm'), t);
    console.log('[updater-ui] install confirmation resolved', { confirmed, version: info.version, mode });
    if (!confirmed) return;
    messageApi.loading({ key: UPDATER_TOAST_KEY, content: title, duration: 0 });
    installing = true;
    console.log('[updater-ui] invoking download_and_install_update', { expectedVersion: info.version, mode });
    await desktopInvoke(DESKTOP_COMMANDS.downloadAndInstallUpdate, { expectedVersion: info.version });
    console.log('[updater-ui] download_and_install_update resolved');
  } catch (error) {
    const message = messageOf(error);
    console.error('[updater-ui] updater flow failed', { mode, phase: installing ? 'install' : 'check', error: message });
    if (!installing && !manual) return;
    const key = installing ? 'userMenu.updater.installFailed' : 'userMenu.updater.checkFailed';
    messageApi.error({ key: UPDATER_TOAST_KEY, content: t(key, { message }), duration: ERROR_TOAST_SECONDS });
  }
}

/** Starts a flow, or answers the running one (its own arguments are then ignored). */
export function runDesktopUpdateFlow(options: UpdateFlowOptions): Promise<void> {
  if (running) return running;
  running = flow(options).finally(() => {
    running = null;
  });
  return running;
}

// ---- automatic runners ---------------------------------------------------------------------

const runners = new Map<string, () => unknown>();
let latestRunnerId: string | null = null;
let timer: ReturnType<typeof setInterval> | null = null;

function runLatest(): void {
  const runner = latestRunnerId === null ? undefined : runners.get(latestRunnerId);
  if (!runner) return;
  try {
    void Promise.resolve(runner()).catch(() => undefined);
  } catch {
    // a failing runner reports through its own flow
  }
}

export function registerAutomaticCheckRunner(id: string, runner: () => unknown): void {
  runners.set(id, runner);
  latestRunnerId = id;
  if (timer === null) {
    runLatest();
    timer = setInterval(runLatest, AUTO_CHECK_INTERVAL_MS);
  }
}

export function unregisterAutomaticCheckRunner(id: string): void {
  runners.delete(id);
  if (latestRunnerId === id) {
    const ids = Array.from(runners.keys());
    latestRunnerId = ids.length > 0 ? ids[ids.length - 1] : null;
  }
  if (runners.size === 0 && timer !== null) {
    clearInterval(timer);
    timer = null;
    latestRunnerId = null;
  }
}
