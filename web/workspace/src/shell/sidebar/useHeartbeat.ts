// The sign-in watch. A session ends only when the service refuses it: a stored registered session
// whose token has expired is first refreshed; only a refused refresh (or no refresh token left to
// try) falls back to the visitor account. A refresh that is not refused (no answer, a timeout, a
// rate limit, a server fault) keeps the stored session and is tried again later. The first check runs at mount; one timer
// schedules the next. Once the session has ended the watch stops for the life of this mount.
import { useCallback, useEffect, useRef } from 'react';

import { endSession, refreshToken, type RefreshFailure } from '../../entities/user';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch } from '../../store/hooks';
import { isJwtExpired } from '../../utils/jwt';

/** How long the watch waits before it asks the service again after a refresh that did not decide. */
export const HEARTBEAT_RETRY_MS = 30_000;

function cookieToken(): string | undefined {
  for (const pair of document.cookie.split('; ')) {
    const [name, value] = pair.split('=');
    if (name === 'token') return value;
  }
  return undefined;
}

export function hasStoredUser(): boolean {
  const data = StorageTTL.get<Record<string, unknown>>(STORAGE_KEYS.USER_DATA);
  return !!data && typeof data === 'object';
}

export function isSignInValid(now = Date.now()): boolean {
  const data = StorageTTL.get<Record<string, unknown>>(STORAGE_KEYS.USER_DATA);
  if (!data || typeof data !== 'object') return false;
  const token = (typeof data.token === 'string' && data.token) || cookieToken();
  if (!token) return false;
  return !isJwtExpired(token, 0, now);
}

export function useHeartbeat(intervalSeconds = 5) {
  const dispatch = useAppDispatch();
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const stopped = useRef(false);
  const refreshing = useRef(false);
  const nextRefreshAt = useRef(0);

  const stopHeartbeat = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const check = useCallback(
    function check() {
      timer.current = null;
      if (stopped.current) return;
      const schedule = () => {
        if (!stopped.current && timer.current === null) timer.current = setTimeout(check, intervalSeconds * 1000);
      };
      if (isSignInValid()) {
        schedule();
        return;
      }
      const stop = (announce: boolean) => {
        stopped.current = true;
        void dispatch(endSession({ announce }));
      };
      // Nothing stored: there is no session to keep, only the visitor to restore (nothing was
      // refused, so nothing is announced).
      if (!hasStoredUser()) {
        stop(false);
        return;
      }
      if (refreshing.current || Date.now() < nextRefreshAt.current) {
        schedule();
        return;
      }
      refreshing.current = true;
      void Promise.resolve(dispatch(refreshToken()))
        .then((result) => {
          refreshing.current = false;
          if (stopped.current) return;
          if (refreshToken.fulfilled.match(result)) {
            // An answer without a new token leaves the old one expired: wait before asking again.
            nextRefreshAt.current = isSignInValid() ? 0 : Date.now() + HEARTBEAT_RETRY_MS;
          } else if (!(result.payload as RefreshFailure | undefined)?.refused) {
            nextRefreshAt.current = Date.now() + HEARTBEAT_RETRY_MS;
          } else {
            stop(true);
            return;
          }
          schedule();
        })
        .catch(() => {
          refreshing.current = false;
          nextRefreshAt.current = Date.now() + HEARTBEAT_RETRY_MS;
          schedule();
        });
    },
    [dispatch, intervalSeconds],
  );

  const startHeartbeat = useCallback(() => {
    if (timer.current !== null || stopped.current) return;
    check();
  }, [check]);

  useEffect(() => {
    stopped.current = false;
    startHeartbeat();
    return () => {
      stopped.current = true;
      stopHeartbeat();
    };
  }, [startHeartbeat, stopHeartbeat]);

  return { startHeartbeat, stopHeartbeat };
}
