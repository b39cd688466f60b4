import { act } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

import { inspirationService } from '../../../../api/services';
import { renderPage } from '../../../../test/renderPage';
import { GPUSession, SSH_SUBSCRIBE_DELAY_MS } from './GPUSession';

const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const gpu = (id: string) => ({ id, type: 'gpu_session' as const, label: 'server' });

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function setUp() {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  const subscribed = vi.spyOn(inspirationService, 'subscribeGPUSSHExec').mockResolvedValue(undefined as never);
  return { subscribed, signal: (call: number) => subscribed.mock.calls[call][3] as AbortSignal };
}

test('the console subscribes 200 ms after the panel mounts, and again 200 ms after its artifact changes', async () => {
  const { subscribed, signal } = setUp();
  const view = renderPage(<GPUSession artifact={gpu('gpu-1')} taskId="task-1" isOwner />);
  await tick(SSH_SUBSCRIBE_DELAY_MS - 1);
  expect(subscribed).not.toHaveBeenCalled();
  await tick(1);
  expect(subscribed.mock.calls.map((call) => call.slice(0, 2))).toEqual([['task-1', 'gpu-1']]);

  view.rerender(<GPUSession artifact={gpu('gpu-2')} taskId="task-1" isOwner />);
  expect(signal(0).aborted).toBe(true);
  await tick(SSH_SUBSCRIBE_DELAY_MS - 1);
  expect(subscribed).toHaveBeenCalledTimes(1);
  await tick(1);
  expect(subscribed.mock.calls.map((call) => call.slice(0, 2))).toEqual([
    ['task-1', 'gpu-1'],
    ['task-1', 'gpu-2'],
  ]);
});

test.each([
  ['a panel left within 200 ms', 'task-1', true],
  ['a workflow without a task', null, false],
])('%s never subscribes', async (_case, taskId, unmount) => {
  const { subscribed } = setUp();
  const view = renderPage(<GPUSession artifact={gpu('gpu-1')} taskId={taskId} isOwner />);
  await tick(SSH_SUBSCRIBE_DELAY_MS / 2);
  if (unmount) view.unmount();
  await tick(SSH_SUBSCRIBE_DELAY_MS * 5);
  expect(subscribed).not.toHaveBeenCalled();
});
