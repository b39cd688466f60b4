// A read that repeats on its own: at its screen's pace while answers come, more and more slowly
// after failures, and never again once the caller says there is no point (the run ended, the
// session was refused, the screen went away).

/** The longest wait between two tries after failures. */
export const BACKOFF_LIMIT_MS = 60_000;

/**
 * The wait before the next try: the pace after an answer; after `failures` failures in a row the
 * pace doubled once per failure, at most BACKOFF_LIMIT_MS (a pace above the limit stays as it is).
 */
export function nextWait(pace: number, failures: number): number {
  if (failures <= 0) return pace;
  return Math.max(pace, Math.min(pace * 2 ** failures, BACKOFF_LIMIT_MS));
}

/** How one try went: answered (the next one at the pace), failed (the next one later), or stop. */
export type TryOutcome = 'answered' | 'failed' | 'stop';

export interface Poll {
  /** Tries at once (the user's Retry): the wait starts over from the pace. */
  tryNow(): void;
  /** No more tries; an answer still on its way is dropped by the caller's own check. */
  stop(): void;
}

/**
 * Starts trying at once. Each try is awaited before the next is timed, so tries never overlap; a
 * try that throws counts as failed. `tryNow` while a try runs asks for one more right after it.
 * Each try is told how many tries before it failed in a row (none after an answer or the user's
 * Retry), so that a failure the user was told of already is not told again at every try.
 */
export function startPoll(attempt: (failedBefore: number) => Promise<TryOutcome>, pace: number): Poll {
  let failures = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let stopped = false;
  let running = false;
  let again = false;

  const run = async (): Promise<void> => {
    if (timer !== undefined) clearTimeout(timer);
    timer = undefined;
    if (stopped) return;
    if (running) {
      again = true;
      return;
    }
    running = true;
    let outcome: TryOutcome;
    try {
      outcome = await attempt(failures);
    } catch {
      outcome = 'failed';
    }
    running = false;
    if (stopped || outcome === 'stop') return;
    failures = outcome === 'failed' ? failures + 1 : 0;
    if (again) {
      again = false;
      void run();
      return;
    }
    timer = setTimeout(() => void run(), nextWait(pace, failures));
  };

  void run();
  return {
    tryNow() {
      failures = 0;
      void run();
    },
    stop() {
      stopped = true;
      if (timer !== undefined) clearTimeout(timer);
      timer = undefined;
    },
  };
}
