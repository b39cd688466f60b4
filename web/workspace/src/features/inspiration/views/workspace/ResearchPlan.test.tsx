import { act, screen } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

import { renderPage } from '../../../../test/renderPage';
import { PLAN_RETRY_MS, ResearchPlan } from './ResearchPlan';

const PLAN = { id: 'plan-1', type: 'plan' as const, url: 'https://oss.example.org/w/plan.md' };
const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

test('a plan that fails to load is fetched again every 5 s until it arrives, then no more', async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  const fetched = vi
    .spyOn(globalThis, 'fetch')
    .mockResolvedValueOnce(new Response('', { status: 500 }))
    .mockRejectedValueOnce(new TypeError('network down'))
    .mockResolvedValueOnce(new Response('# Plan ready', { status: 200 }));
  renderPage(<ResearchPlan artifact={PLAN} />);
  await tick(0);
  expect(fetched).toHaveBeenCalledTimes(1);
  expect(screen.getByRole('alert').textContent).toContain('Failed to load');
  await tick(PLAN_RETRY_MS - 1);
  expect(fetched).toHaveBeenCalledTimes(1);
  await tick(1);
  expect(fetched).toHaveBeenCalledTimes(2);
  await tick(PLAN_RETRY_MS);
  expect(fetched).toHaveBeenCalledTimes(3);
  expect(screen.getByRole('heading', { name: 'Plan ready' })).toBeTruthy();
  await tick(PLAN_RETRY_MS * 3);
  expect(fetched).toHaveBeenCalledTimes(3);
});

test('leaving the plan stops its retries', async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  const fetched = vi.spyOn(globalThis, 'fetch').mockResolvedValue(new Response('', { status: 503 }));
  const view = renderPage(<ResearchPlan artifact={PLAN} />);
  await tick(0);
  expect(fetched).toHaveBeenCalledTimes(1);
  view.unmount();
  await tick(PLAN_RETRY_MS * 4);
  expect(fetched).toHaveBeenCalledTimes(1);
});
