import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { TYPING_QUIET_MS, typingClock, whenTypingSettles } from './typing';

describe('whenTypingSettles', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const settled = () => {
    const state = { done: false };
    void whenTypingSettles().then(() => (state.done = true));
    return state;
  };
  const key = () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));

  it.each([
    // [what happens, key times (ms before/after the wait starts), when the wait ends]
    ['no key for longer than the quiet time: at once', [-TYPING_QUIET_MS - 50], 0],
    ['a key just before: the quiet time after it', [-50], TYPING_QUIET_MS - 50],
    ['keys still arriving: the quiet time after the last of them', [-10, 60, 150], 150 + TYPING_QUIET_MS],
  ])('%s', async (_name, keys, endsAt) => {
    await vi.advanceTimersByTimeAsync(1000);
    const before = keys.filter((t) => t < 0);
    const after = keys.filter((t) => t >= 0);
    let at = -Math.abs(before[0] ?? 0);
    for (const t of before) {
      await vi.advanceTimersByTimeAsync(t - at);
      at = t;
      key();
    }
    await vi.advanceTimersByTimeAsync(0 - at);
    const state = settled();
    let clock = 0;
    for (const t of after) {
      await vi.advanceTimersByTimeAsync(t - clock);
      clock = t;
      key();
    }
    await vi.advanceTimersByTimeAsync(Math.max(0, endsAt - clock - 1));
    if (endsAt > 0) expect(state.done).toBe(false);
    await vi.advanceTimersByTimeAsync(2);
    expect(state.done).toBe(true);
  });

  it('time in which the page could not run is not quiet: the wait counts from the end of a stall', async () => {
    await vi.advanceTimersByTimeAsync(1000);
    const clock = typingClock.now;
    let stallEnd = Number.NEGATIVE_INFINITY;
    // Through the stall the page runs nothing: each step that falls due in it runs at its end.
    const spy = vi.spyOn(typingClock, 'now').mockImplementation(() => Math.max(clock(), stallEnd));
    try {
      key();
      await vi.advanceTimersByTimeAsync(50);
      const state = settled();
      await vi.advanceTimersByTimeAsync(10);
      stallEnd = clock() + 300;
      // Some 60 ms of quiet come before the stall; the rest of the quiet time follows its end at
      // 360 ms (without the stall taken out, the wait would have ended at 200 ms).
      await vi.advanceTimersByTimeAsync(440 - 60);
      expect(state.done).toBe(false);
      await vi.advanceTimersByTimeAsync(100);
      expect(state.done).toBe(true);
    } finally {
      spy.mockRestore();
    }
  });
});
