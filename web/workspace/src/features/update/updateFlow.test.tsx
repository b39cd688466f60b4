import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import i18n from '../../i18n';
import { DesktopUpdaterBridge } from './DesktopUpdaterBridge';
import {
  AUTO_CHECK_INTERVAL_MS,
  registerAutomaticCheckRunner,
  runDesktopUpdateFlow,
  unregisterAutomaticCheckRunner,
  type UpdateMode,
} from './updateFlow';

// The kit's dialogs are slow to render in jsdom on a busy machine.

const INFO = { version: '0.2.0', currentVersion: '0.1.18', body: 'notes', date: null };

function toasts() {
  const log: [string, string, number | undefined][] = [];
  const record = (kind: string) => (args: { content: string; duration?: number }) => void log.push([kind, args.content, args.duration]);
  return {
    log,
    api: { loading: record('loading'), success: record('success'), error: record('error'), destroy: () => void log.push(['destroy', '', undefined]) },
  };
}

type Answer = (name: string, args?: Record<string, unknown>) => unknown;
const bridge = (check: unknown, install: Answer = () => null) =>
  installFakeBridge((name, args) => {
    if (name === 'check_for_update') {
      if (check instanceof Error) throw check;
      return check;
    }
    if (name === 'download_and_install_update') return install(name, args);
    return null;
  });

const t = i18n.t.bind(i18n);
const settle = () => act(() => vi.advanceTimersByTimeAsync(400));
const dialogTitle = () => document.querySelector('.common-modal-container .ant-modal-title')?.textContent ?? null;
const press = async (label: string | RegExp) => {
  fireEvent.click(screen.getByRole('button', { name: label }));
  await settle();
};

beforeEach(() => {
  vi.useFakeTimers();
  for (const level of ['log', 'error', 'warn'] as const) vi.spyOn(console, level).mockImplementation(() => undefined);
});
afterEach(async () => {
  // A dialog left open by a failed case would keep its flow running into the next case.
  for (const button of Array.from(document.querySelectorAll<HTMLElement>('.cancel-button'))) fireEvent.click(button);
  await act(() => vi.runOnlyPendingTimersAsync());
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeDesktopGlobals();
  document.getElementById('common-modal')?.remove();
});

describe('one flow', () => {
  it.each([
    ['manual', [['loading', 'Checking for updates…', 0], ['success', "You're already on the latest version.", undefined]]],
    ['automatic', []],
  ])('%s check without update', async (mode, expected) => {
    bridge(null);
    const { log, api } = toasts();
    await act(() => runDesktopUpdateFlow({ t, messageApi: api, mode: mode as UpdateMode }));
    expect(log).toEqual(expected);
  });

  it.each([
    ['manual', [['error', 'Failed to check for updates: feed unreachable', 4]]],
    ['automatic', []],
  ])('%s check failing', async (mode, expected) => {
    bridge(new Error('feed unreachable'));
    const { log, api } = toasts();
    await act(() => runDesktopUpdateFlow({ t, messageApi: api, mode: mode as UpdateMode }));
    expect(log.filter(([kind]) => kind === 'error')).toEqual(expected);
  });

  it('an automatic check with an update shows the dialog and no toast; Confirm installs the offered version', async () => {
    const { invoke } = bridge(INFO);
    const { log, api } = toasts();
    let done = false;
    void runDesktopUpdateFlow({ t, messageApi: api, mode: 'automatic' }).then(() => (done = true));
    await settle();
    expect(dialogTitle()).toBe('Version 0.2.0 is available');
    expect(log).toEqual([]);
    // A manual request meanwhile joins the same flow: no second dialog, no toast.
    const other = toasts();
    void runDesktopUpdateFlow({ t, messageApi: other.api, mode: 'manual' });
    await settle();
    expect(document.querySelectorAll('.common-modal-container')).toHaveLength(1);
    expect(other.log).toEqual([]);
    await press('Confirm');
    expect(invoke).toHaveBeenCalledWith('download_and_install_update', { expectedVersion: '0.2.0' });
    expect(log).toEqual([['loading', 'Version 0.2.0 is available', 0]]);
    expect(done).toBe(true);
  });

  it.each(['manual', 'automatic'])('%s: confirming then failing shows the native text for 4 s', async (mode) => {
    bridge(INFO, () => {
      throw 'No update is currently available.';
    });
    const { log, api } = toasts();
    void runDesktopUpdateFlow({ t, messageApi: api, mode: mode as UpdateMode });
    await settle();
    await press('Confirm');
    expect(log[log.length - 1]).toEqual(['error', 'Failed to install the update: No update is currently available.', 4]);
  });

  it('Cancel and Escape end the flow with no toast; the next flow starts anew', async () => {
    const { invoke } = bridge(INFO);
    const { log, api } = toasts();
    const first = runDesktopUpdateFlow({ t, messageApi: api, mode: 'automatic' });
    await settle();
    await press('Cancel');
    await act(() => first);
    const second = runDesktopUpdateFlow({ t, messageApi: api, mode: 'automatic' });
    expect(second).not.toBe(first);
    await settle();
    fireEvent.keyDown(document.querySelector('.ant-modal-wrap')!, { key: 'Escape', keyCode: 27 });
    await settle();
    await act(() => second);
    expect(log).toEqual([]);
    expect(invoke).not.toHaveBeenCalledWith('download_and_install_update', expect.anything());
  });

  it('the dialog texts follow the language', async () => {
    bridge(INFO);
    await act(() => i18n.changeLanguage('zh'));
    const { api } = toasts();
    void runDesktopUpdateFlow({ t, messageApi: api, mode: 'automatic' });
    await settle();
    expect(dialogTitle()).toBe('发现新版本 0.2.0');
    expect(screen.getByText('是否立即下载并安装？安装完成后应用将自动重启。')).toBeTruthy();
    await press(/取\s*消/);
    await act(() => i18n.changeLanguage('en'));
  });
});

describe('automatic runners and the bridge component', () => {
  it('runs the latest runner at once and every 30 minutes until the last one goes', async () => {
    const a = vi.fn();
    const b = vi.fn();
    registerAutomaticCheckRunner('a', a);
    registerAutomaticCheckRunner('b', b);
    expect(a).toHaveBeenCalledTimes(1);
    expect(b).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(AUTO_CHECK_INTERVAL_MS);
    expect(b).toHaveBeenCalledTimes(1);
    unregisterAutomaticCheckRunner('b');
    await vi.advanceTimersByTimeAsync(AUTO_CHECK_INTERVAL_MS);
    expect(a).toHaveBeenCalledTimes(2);
    unregisterAutomaticCheckRunner('a');
    await vi.advanceTimersByTimeAsync(AUTO_CHECK_INTERVAL_MS * 3);
    expect(a).toHaveBeenCalledTimes(2);
  });

  it('mounting checks once, then every 30 minutes; the menu event runs a manual flow; unmounting stops both', async () => {
    const handlers = new Map<string, () => void>();
    const unlisten = vi.fn();
    const { invoke, bridge: fake } = installFakeBridge((name) => (name === 'check_for_update' ? null : null));
    fake.event = {
      listen: (async (name: string, handler: () => void) => {
        handlers.set(name, handler);
        return unlisten;
      }) as never,
      emit: (async () => undefined) as never,
    };
    const checks = () => invoke.mock.calls.filter(([name]) => name === 'check_for_update').length;
    const view = render(<DesktopUpdaterBridge />);
    await settle();
    expect(checks()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(AUTO_CHECK_INTERVAL_MS));
    expect(checks()).toBe(2);
    await act(async () => handlers.get('tessarka-check-for-updates')!());
    await settle();
    expect(checks()).toBe(3);
    expect(screen.getByText("You're already on the latest version.")).toBeTruthy();
    view.unmount();
    expect(unlisten).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(AUTO_CHECK_INTERVAL_MS * 2));
    expect(checks()).toBe(3);
  });

  it('a listener registration completing after unmount is undone at once; a browser registers nothing', async () => {
    let finish: (off: () => void) => void = () => undefined;
    const { invoke, bridge: fake } = installFakeBridge();
    fake.event = { listen: (() => new Promise((r) => (finish = r))) as never, emit: (async () => undefined) as never };
    const view = render(<DesktopUpdaterBridge />);
    view.unmount();
    const off = vi.fn();
    await act(async () => finish(off));
    expect(off).toHaveBeenCalledTimes(1);
    removeDesktopGlobals();
    invoke.mockClear();
    render(<DesktopUpdaterBridge />).unmount();
    await act(() => vi.advanceTimersByTimeAsync(AUTO_CHECK_INTERVAL_MS));
    expect(invoke).not.toHaveBeenCalled();
  });
});
