// A long listing renders in two steps: the rows of the first frame, then the rest once that frame
// is painted, so the first rows of a page never wait for all its cells. The rest renders as a
// transition, in slices between frames, so the page answers input and scrolls while it fills in.
import { startTransition, useEffect, useState } from 'react';

/**
 * How many rows a new listing's first frame holds: about a screenful of the library's rows in an
 * 800-pixel window. The rest follow in the frames right after it.
 */
export const FIRST_FRAME_ROWS = 12;

/**
 * Calls `callback` once the frame after now has been painted: a task queued from the frame's own
 * callback runs after its paint. A page that paints no frames (hidden) gets the call after 250 ms.
 */
function afterNextPaint(callback: () => void): () => void {
  let done = false;
  const run = () => {
    if (done) return;
    done = true;
    callback();
  };
  const timer = setTimeout(run, 250);
  const frame = typeof requestAnimationFrame === 'function' ? requestAnimationFrame(() => setTimeout(run, 0)) : 0;
  return () => {
    done = true;
    clearTimeout(timer);
    if (frame) cancelAnimationFrame(frame);
  };
}

/**
 * The rows to render: a new listing paints its first rows in the first frame and gets the rest
 * once that frame is painted, so the first rows never wait for a whole page's cells.
 */
export function useRowsAfterFirstFrame<T>(rows: T[]): T[] {
  const [whole, setWhole] = useState<T[] | null>(null);
  useEffect(() => (rows.length <= FIRST_FRAME_ROWS ? undefined : afterNextPaint(() => startTransition(() => setWhole(rows)))), [rows]);
  return rows.length <= FIRST_FRAME_ROWS || whole === rows ? rows : rows.slice(0, FIRST_FRAME_ROWS);
}
