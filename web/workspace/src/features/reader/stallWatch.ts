// The reader's guard against a file that stops arriving. pdf.js never settles a page (or an
// opening) whose data it asked for in a byte range that failed: the page would stay blank and the
// opening spin for ever. So whatever waits for the file is timed against the data that arrives:
// when nothing has arrived for `PDF_STALL_MS` while something waits, that wait fails. Pages of a
// file that is wholly loaded wait for drawing only and are never timed.
import { useEffect, useMemo, useRef } from 'react';

import { useEffectEvent } from '../../lib/useEffectEvent';

/** How long a page or an opening may wait with none of the file's data arriving. */
export const PDF_STALL_MS = 30_000;
const CHECK_EVERY_MS = 1_000;

/** A page (by number) or the opening of the document. */
export type Waiter = number | 'open';

export interface StallWatch {
  /** Some of the file's data arrived. */
  data: () => void;
  /** Whether the shown document holds the whole file. */
  complete: (whole: boolean) => void;
  wait: (waiter: Waiter) => void;
  done: (waiter: Waiter) => void;
}

export function useStallWatch(onStalled: (waiters: Waiter[]) => void): StallWatch {
  const state = useRef({ lastDataAt: 0, whole: false, waiting: new Map<Waiter, number>() });
  const stalled = useEffectEvent(onStalled);

  useEffect(() => {
    const timer = setInterval(() => {
      const { lastDataAt, whole, waiting } = state.current;
      if (waiting.size === 0) return;
      const now = Date.now();
      const late = Array.from(waiting)
        .filter(([waiter, since]) => !(whole && waiter !== 'open') && now - Math.max(since, lastDataAt) >= PDF_STALL_MS)
        .map(([waiter]) => waiter);
      if (late.length === 0) return;
      for (const waiter of late) waiting.delete(waiter);
      stalled(late);
    }, CHECK_EVERY_MS);
    return () => clearInterval(timer);
  }, [stalled]);

  return useMemo(
    () => ({
      data: () => {
        state.current.lastDataAt = Date.now();
      },
      complete: (whole: boolean) => {
        state.current.whole = whole;
      },
      wait: (waiter: Waiter) => {
        state.current.waiting.set(waiter, Date.now());
      },
      done: (waiter: Waiter) => {
        state.current.waiting.delete(waiter);
      },
    }),
    [],
  );
}
