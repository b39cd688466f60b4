// Runs a screen's load and tells its three states apart: loading, loaded (empty or not) and
// failed. A load that the service refuses with a 401 goes through one session refresh first: a
// new token loads once more, a refresh that got no answer leaves the failure (with Retry), and only
// a refused refresh ends the session, after which the screen falls back to its sign-in prompt.
import { isRejected } from '@reduxjs/toolkit';
import { useCallback, useEffect, useRef, useState } from 'react';

import { useAppDispatch } from '../../../store/hooks';
import { withSessionRefresh } from './useSessionLoad';

export type LoadStatus = 'idle' | 'loading' | 'loaded' | 'failed';

/** The failure message of a load: a thrown error's, or a rejected thunk action's payload. */
export function failureMessage(failure: unknown): unknown {
  if (failure instanceof Error) return failure.message;
  if (isRejected(failure)) return failure.payload ?? failure.error?.message;
  return failure;
}

export interface LoadStatusOptions {
  /** Whether the screen loads at all now (a signed-out user loads nothing and stays idle). */
  enabled?: boolean;
  /** A value whose change loads again though `load` stays the same (the account, the sign-in kind). */
  reloadOn?: unknown;
}

/**
 * `load` answers when loaded and throws, or answers a rejected thunk action, when it failed. It
 * runs when the screen mounts and again whenever `load` changes (callers keep it stable with
 * `useCallback` over what the load depends on) or `reloadOn` changes. `retry` runs it again on the
 * user's request.
 */
export function useLoadStatus(load: () => Promise<unknown>, { enabled = true, reloadOn }: LoadStatusOptions = {}) {
  const dispatch = useAppDispatch();
  const [status, setStatus] = useState<LoadStatus>(enabled ? 'loading' : 'idle');
  // Only the newest run may set the status: a slow earlier answer never overwrites a later one.
  const runs = useRef(0);

  const run = useCallback(async () => {
    const id = (runs.current += 1);
    setStatus('loading');
    try {
      await withSessionRefresh(dispatch, async () => {
        const answer = await load();
        // A rejected thunk action fails the load with its payload, as a thrown error would.
        if (isRejected(answer)) throw failureMessage(answer);
        return answer;
      });
      if (id === runs.current) setStatus('loaded');
    } catch {
      if (id === runs.current) setStatus('failed');
    }
  }, [dispatch, load]);

  useEffect(() => {
    if (!enabled) {
      runs.current += 1;
      setStatus('idle');
      return;
    }
    void run();
  }, [enabled, run, reloadOn]);

  const retry = useCallback(() => void run(), [run]);
  return { status, retry };
}
