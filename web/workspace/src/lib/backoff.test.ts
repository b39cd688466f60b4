import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { BACKOFF_LIMIT_MS, nextWait, startPoll, type TryOutcome } from './backoff';

describe('the wait before the next try', () => {
  it.each([
    // pace, failures in a row, wait
    [5_000, 0, 5_000],
    [5_000, 1, 10_000],
    [5_000, 2, 20_000],
    [5_000, 3, 40_000],
    [5_000, 4, BACKOFF_LIMIT_MS],
    [5_000, 40, BACKOFF_LIMIT_MS],
    [10_000, 1, 20_000],
    [10_000, 3, BACKOFF_LIMIT_MS],
    [90_000, 0, 90_000],
    [90_000, 2, 90_000],
  ])('at a pace of %i ms after %i failures: %i ms', (pace, failures, wait) => {
    expect(nextWait(pace, failures)).toBe(wait);
  });
});

describe('a poll', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  /** Runs a poll whose tries answer as `outcomes` says, in turn; the last one repeats. */
  function pollOf(outcomes: TryOutcome[], pace = 5_000) {
    const tries: number[] = [];
    const failedBefore: number[] = [];
    const start = Date.now();
    const poll = startPoll(async (failed) => {
      tries.push(Date.now() - start);
      failedBefore.push(failed);
      return outcomes[Math.min(tries.length - 1, outcomes.length - 1)];
    }, pace);
    return { poll, tries, failedBefore };
  }

  // Each case: the outcomes, the times of the tries, and the failures in a row each try is told of.
  it.each<[string, TryOutcome[], number[], number[]]>([
    ['answers keep the pace', ['answered'], [0, 5_000, 10_000, 15_000, 20_000, 25_000], [0, 0, 0, 0, 0, 0]],
    ['failures wait longer each time, up to the limit', ['failed'], [0, 10_000, 30_000, 70_000, 130_000, 190_000], [0, 1, 2, 3, 4, 5]],
    ['an answer after failures brings the pace back', ['failed', 'failed', 'answered'], [0, 10_000, 30_000, 35_000, 40_000], [0, 1, 2, 0, 0]],
    ['a stop ends the tries', ['failed', 'stop'], [0, 10_000], [0, 1]],
  ])('%s', async (_case, outcomes, times, failedCounts) => {
    const { poll, tries, failedBefore } = pollOf(outcomes);
    await vi.advanceTimersByTimeAsync(times[times.length - 1]);
    poll.stop();
    expect(tries).toEqual(times);
    expect(failedBefore).toEqual(failedCounts);
    await vi.advanceTimersByTimeAsync(BACKOFF_LIMIT_MS * 2);
    expect(tries).toEqual(times);
  });

  it('tries at once on request, and waits from the pace again', async () => {
    const { poll, tries, failedBefore } = pollOf(['failed']);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(tries).toEqual([0, 10_000, 30_000]);
    await vi.advanceTimersByTimeAsync(1_000);
    poll.tryNow();
    await vi.advanceTimersByTimeAsync(10_000);
    poll.stop();
    expect(tries).toEqual([0, 10_000, 30_000, 31_000, 41_000]);
    // The user's Retry starts a new row: its failure is told again.
    expect(failedBefore).toEqual([0, 1, 2, 0, 1]);
  });
});
