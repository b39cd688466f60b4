// Settles the identity before the first screen: restores a registered session by one refresh,
// else a visitor; in the desktop also opens the account database and waits for the Zotero probe.
// A session ends only when the service refuses it: a refresh that is not refused (offline start,
// service down, a rate limit) keeps the stored user and tokens and restores the user from them.
// The start waits for the refresh a bounded time only: one still unanswered then counts as no
// answer, and its answer, when it comes, decides as it would have at the start.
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

/** How long the start waits for the refresh of a stored session before it goes on without its answer. */
export const START_REFRESH_WAIT_MS = 3_000;

type RefreshResult = Awaited<ReturnType<ReturnType<typeof thunks.user.refreshToken>>>;

/** The refresh's result, or null when it has not settled within `ms`. */
function settledWithin(refresh: Promise<RefreshResult>, ms: number): Promise<RefreshResult | null> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const late = new Promise<null>((resolve) => {
    timer = setTimeout(() => resolve(null), ms);
  });
  return Promise.race([refresh, late]).finally(() => clearTimeout(timer));
}

/**
 * What a refresh's answer makes of the stored session. `restored`: the user was already restored
 * from the stored record while the answer was outstanding, so a new token only renews it.
 */
async function applyRefresh(dispatch: AppDispatch, result: RefreshResult, restored: boolean): Promise<void> {
  if (thunks.user.refreshToken.fulfilled.match(result)) {
    const answer = result.payload;
    const record = readStoredUser();
    if (!record) return;
    if (!answer) {
      // A success without data neither renews nor refuses the session: it stays as stored, as it
      // does when the refresh gets no answer at all.
      if (!restored) await restoreStoredUser(dispatch);
      return;
    }
    if (!record.team_id) {
      dispatch(resetLocalDbState());
      dispatch(userActions.clearUser());
    } else if (restored) {
      // The stored record holds the new token (the persistence listener wrote it); the user follows.
      await dispatch(thunks.user.restoreUserFromJWT());
    } else {
      await restoreStoredUser(dispatch);
    }
  } else if (!(result.payload as RefreshFailure | undefined)?.refused) {
    // Not refused (no answer, a rate limit, a server fault): keep the session as stored; the
    // refresh timer and the sidebar's watch ask again.
    if (!restored) await restoreStoredUser(dispatch);
  } else if (isDevToolsEnabled()) {
    // Refused, but a development build keeps the user signed in.
    restoreVisitor(dispatch);
  } else {
    // Refused: the session ends, and the user is told.
    dispatch(resetLocalDbState());
    await dispatch(thunks.user.endSession());
  }
}

/** The whole identity start; resolves when the first screen may show. */
export async function runAppInitialization(dispatch: AppDispatch, refreshWaitMs = START_REFRESH_WAIT_MS): Promise<void> {
  const pending: Promise<unknown>[] = [];
  try {
    if (isDesktopRuntime()) pending.push(dispatch(thunks.localDb.probeZoteroAvailability()));
    const category = StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY);
    dispatch(quickSearchActions.setSearchCategory(category || 'search'));

    const ttl = StorageTTL.getTtl(STORAGE_KEYS.REFRESH_TOKEN);
    if (!ttl) {
      restoreVisitor(dispatch);
    } else {
      const refresh = dispatch(thunks.user.refreshToken());
      const result = await settledWithin(refresh, refreshWaitMs);
      if (result) {
        await applyRefresh(dispatch, result, false);
      } else {
        // Unanswered so far: the start goes on with the session as stored, and the answer, when it
        // comes, renews or ends it.
        console.log('Session refresh still unanswered, starting with the stored session');
        await restoreStoredUser(dispatch);
        void refresh.then((late) => applyRefresh(dispatch, late, true)).catch((error: unknown) => {
          console.error('Error applying a late session refresh:', error);
        });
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
