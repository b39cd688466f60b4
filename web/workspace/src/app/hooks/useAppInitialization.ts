// Settles the identity before the first screen: restores a registered session by one refresh,
// else a visitor; in the desktop also opens the account database and waits for the Zotero probe.
// A session ends only when the service refuses it: a refresh that gets no answer at all (offline
// start, service down) keeps the stored user and tokens and restores the user from them.
import { useEffect, useRef, useState } from 'react';

import { isDevToolsEnabled } from '@tessarka/common/env';
import { isDesktopRuntime } from '@tessarka/common/desktop';
import { resetLocalDbState } from '../../entities/localLibrary';
import { quickSearchActions } from '../../entities/quickSearch';
import { readStoredUser, userActions, type RefreshFailure } from '../../entities/user';
import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { useAppDispatch, type AppDispatch } from '../../store/hooks';
import { thunks } from '../store/thunks';

async function openAccountDb(dispatch: AppDispatch, userId: unknown): Promise<void> {
  if (!isDesktopRuntime() || typeof userId !== 'string' || userId === '') return;
  dispatch(resetLocalDbState());
  const db = await dispatch(thunks.localDb.initAccountDb(userId));
  if (thunks.localDb.initAccountDb.fulfilled.match(db) && db.payload) {
    await dispatch(thunks.localDb.getLocalBootstrapStatus(userId));
  }
}

async function restoreStoredUser(dispatch: AppDispatch): Promise<void> {
  const restored = await dispatch(thunks.user.restoreUserFromJWT());
  if (thunks.user.restoreUserFromJWT.fulfilled.match(restored)) {
    await openAccountDb(dispatch, readStoredUser()?.user_id);
  }
}

function restoreVisitor(dispatch: AppDispatch): void {
  dispatch(resetLocalDbState());
  void dispatch(thunks.user.restoreUserFromVisitor());
}

/** The whole identity start; resolves when the first screen may show. */
export async function runAppInitialization(dispatch: AppDispatch): Promise<void> {
  const pending: Promise<unknown>[] = [];
  try {
    if (isDesktopRuntime()) pending.push(dispatch(thunks.localDb.probeZoteroAvailability()));
    const category = StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY);
    dispatch(quickSearchActions.setSearchCategory(category || 'search'));

    const ttl = StorageTTL.getTtl(STORAGE_KEYS.REFRESH_TOKEN);
    if (!ttl) {
      restoreVisitor(dispatch);
    } else {
      const result = await dispatch(thunks.user.refreshToken());
      if (thunks.user.refreshToken.fulfilled.match(result)) {
        const answer = result.payload;
        const record = readStoredUser();
        if (answer && record) {
          if (!record.team_id) {
            dispatch(resetLocalDbState());
            dispatch(userActions.clearUser());
          } else {
            // The stored record already holds the new token (the persistence listener wrote it).
            await restoreStoredUser(dispatch);
          }
        }
      } else if ((result.payload as RefreshFailure | undefined)?.noAnswer) {
        // Not reached the service: keep the session as stored; the refresh timer tries again.
        await restoreStoredUser(dispatch);
      } else {
        if (!isDevToolsEnabled()) {
          dispatch(resetLocalDbState());
          dispatch(userActions.clearUser());
        }
        restoreVisitor(dispatch);
      }
    }
  } catch (error) {
    restoreVisitor(dispatch);
    console.error('Error during app initialization:', error);
  }
  await Promise.allSettled(pending);
  console.log('App initialization complete');
}

let started: Promise<void> | null = null;

/** Runs the start once per page load (a remount, as under strict mode, waits for the same run). */
export function useAppInitialization(): { isInitialized: boolean } {
  const dispatch = useAppDispatch();
  const [isInitialized, setInitialized] = useState(false);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    started ??= runAppInitialization(dispatch);
    void started.then(() => {
      if (mounted.current) setInitialized(true);
    });
    return () => {
      mounted.current = false;
    };
  }, [dispatch]);
  return { isInitialized };
}

/** For tests: the next mount starts afresh. */
export function resetAppInitializationForTests(): void {
  started = null;
}

export const TOKEN_REFRESH_INTERVAL_MS = 1_500_000;

/** Refreshes the token every 25 minutes once the start has completed; failures change nothing. */
export function useTokenRefreshTimer(isInitialized: boolean): void {
  const dispatch = useAppDispatch();
  useEffect(() => {
    const timer = setInterval(() => {
      if (isInitialized) void dispatch(thunks.user.refreshToken());
    }, TOKEN_REFRESH_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [dispatch, isInitialized]);
}
