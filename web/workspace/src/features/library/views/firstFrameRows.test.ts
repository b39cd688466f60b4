import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { FIRST_FRAME_ROWS, useRowsAfterFirstFrame } from './firstFrameRows';

const list = (n: number, tag = 'r') => Array.from({ length: n }, (_, i) => `${tag}${i}`);

afterEach(() => vi.useRealTimers());

describe('rows after the first frame', () => {
  it.each([
    ['a short listing renders whole at once', 5, 5],
    ['a listing of exactly the first frame renders whole at once', FIRST_FRAME_ROWS, FIRST_FRAME_ROWS],
    ['a long listing renders its first frame first', 100, FIRST_FRAME_ROWS],
  ])('%s', (_name, size, first) => {
    vi.useFakeTimers();
    const rows = list(size);
    const { result } = renderHook(() => useRowsAfterFirstFrame(rows));
    expect(result.current).toEqual(rows.slice(0, first));
    act(() => void vi.advanceTimersByTime(300));
    expect(result.current).toBe(rows);
  });

  it('a new listing starts again from its own first frame, and a replaced one never comes back', () => {
    vi.useFakeTimers();
    const older = list(50, 'a');
    const newer = list(40, 'b');
    const { result, rerender } = renderHook(({ rows }) => useRowsAfterFirstFrame(rows), { initialProps: { rows: older } });
    rerender({ rows: newer });
    expect(result.current).toEqual(newer.slice(0, FIRST_FRAME_ROWS));
    act(() => void vi.advanceTimersByTime(300));
    expect(result.current).toBe(newer);
  });
});
