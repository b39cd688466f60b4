// The sign-in watch: a stored registered session whose token is gone or expired falls back to the
// visitor account. The first check runs at mount; while valid, one timer schedules the next. A
// failed check stops the watch for the life of this mount.
import { useCallback, useEffect, useRef } from 'react';

import { userActions } from '../../features/user/userSlice';
import { restoreUserFromVisitor } from '../../features/user/userSlice';
import { STORAGE_KEYS, StorageTTL } from '../../lib/storage';
import { useAppDispatch } from '../../store/hooks';
import { isJwtExpired } from '../../utils/jwt';

function cookieToken(): string | undefined {
  for (const pair of document.cookie.split('; ')) {
    const [name, value] = pair.split('=');
    if (name === 'token') return value;
  }
  return undefined;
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

  const stopHeartbeat = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  }, []);

  const check = useCallback(
    function check() {
      timer.current = null;
      if (stopped.current) return;
      if (isSignInValid()) {
        timer.current = setTimeout(check, intervalSeconds * 1000);
        return;
      }
      stopped.current = true;
      dispatch(userActions.clearUser());
      void dispatch(restoreUserFromVisitor());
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
