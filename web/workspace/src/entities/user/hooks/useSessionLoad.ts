// Loads a screen's data from the service and tells loading, loaded and failed apart. A load the
// service turns away as unauthorized goes through one refresh of the session first: a new token
// loads once more, a refresh that got no answer keeps the session and shows the failure, and only
// a refused refresh ends the session (the screen's sign-in prompt follows from the cleared user).
import { useCallback, useEffect, useRef, useState, type DependencyList } from 'react';

import { statusOf } from '../../../api';
import { useAppDispatch, type AppDispatch } from '../../../store/hooks';
import { confirmSession, isUnauthorizedFailure, type WithUser } from '../userSlice';

/** The text of a failure: an error's message, a thunk failure's service message, else the value. */
const failureMessage = (error: unknown): unknown =>
  error instanceof Error ? error.message : ((error as { message?: unknown } | null)?.message ?? error);

/** Whether a failed call was the service refusing the caller's credentials. */
export const isUnauthorizedError = (error: unknown): boolean =>
  statusOf(error) === 401 || isUnauthorizedFailure(failureMessage(error));

/** Runs `load`; an unauthorized answer is retried once after the session was refreshed. */
export async function withSessionRefresh<T>(dispatch: AppDispatch, load: () => Promise<T>): Promise<T> {
  try {
    return await load();
  } catch (error) {
    if (!isUnauthorizedError(error)) throw error;
    const check = (await dispatch(confirmSession())).payload;
    if (check === 'refreshed') return load();
    // The session's end notice tells the user of a refused session (see `endedSession`).
    if (check === 'ended' && error && typeof error === 'object') Object.assign(error, { sessionEnded: true });
    throw error;
  }
}

/**
 * Whether a call made through `withSessionRefresh` failed because there is no session left to ask
 * with: the service refused the credentials and no registered user remains (its refresh was
 * refused, or there was none to refresh). Asking again cannot help until somebody signs in.
 */
export const sessionRefused = (error: unknown, state: WithUser): boolean => isUnauthorizedError(error) && state.user.user === null;

export type LoadState = 'loading' | 'loaded' | 'failed';

export interface SessionLoad<T> {
  state: LoadState;
  data: T | undefined;
  /** Loads again, showing the loading state (Retry after a failure). */
  retry: () => void;
  /** Loads again while the shown data stays (after a change the screen made itself). */
  reload: () => Promise<void>;
}

/**
 * The load of one screen. `load` runs when `deps` change; with `enabled` false nothing is asked and
 * the screen counts as loaded with no data. Answers of an earlier round that arrive late are dropped.
 */
export function useSessionLoad<T>(load: () => Promise<T>, deps: DependencyList, enabled = true): SessionLoad<T> {
  const dispatch = useAppDispatch();
  // A screen with nothing to ask for is loaded from its first frame, not loading for one.
  const [state, setState] = useState<LoadState>(enabled ? 'loading' : 'loaded');
  const [data, setData] = useState<T | undefined>(undefined);
  const round = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;

  const run = useCallback(
    async (quiet: boolean) => {
      round.current += 1;
      const mine = round.current;
      if (!quiet) setState('loading');
      try {
        const answer = await withSessionRefresh(dispatch, () => loadRef.current());
        if (mine !== round.current) return;
        setData(answer);
        setState('loaded');
      } catch (error) {
        if (mine !== round.current) return;
        console.error(error);
        setState('failed');
      }
    },
    [dispatch],
  );

  useEffect(() => {
    if (!enabled) {
      // Nothing to ask for: the screen has nothing, which is not a failure.
      round.current += 1;
      setData(undefined);
      setState('loaded');
      return;
    }
    setData(undefined);
    void run(false);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the caller's list, checked at each call as an effect's
  }, [enabled, run, ...deps]);

  const retry = useCallback(() => void run(false), [run]);
  const reload = useCallback(() => run(true), [run]);
  return { state, data, retry, reload };
}
