// What the page keeps in local storage, written in one place: a listener middleware that turns
// actions into writes of the stored keys (reducers only compute state), and the reads that seed a
// new store. Every key and its format stay as the pages have always stored them.
//
//   tsr_session_todo   the book of running sessions (features/chat/pendingRuns.ts), from every
//                      stream's run and end records and from how it closed
import { createListenerMiddleware, type Middleware, type UnknownAction } from '@reduxjs/toolkit';

import { observeStreams } from '../api/eventStream';
import {
  applyStreamNotice,
  pendingRunsActions,
  type PendingRuns,
  type PendingRunsState,
} from '../features/chat/pendingRuns';
import { STORAGE_KEYS, StorageTTL } from '../lib/storage';

interface PersistedState {
  pendingRuns: PendingRunsState;
}

const readPendingRuns = (): PendingRuns => StorageTTL.get<PendingRuns>(STORAGE_KEYS.SESSION_TODO, {}) ?? {};

/** The parts of a new store's state that come from storage. */
export function loadPersistedState(): PersistedState {
  return { pendingRuns: { runs: readPendingRuns(), streams: {} } };
}

/** The listener middleware that writes the stored keys. */
export function createPersistenceMiddleware(): Middleware {
  const listener = createListenerMiddleware();

  listener.startListening({
    actionCreator: pendingRunsActions.streamNotice,
    effect: (action, api) => {
      // The stored copy is read afresh: other pages of the application book and unbook too.
      const stored = readPendingRuns();
      const before = (api.getOriginalState() as PersistedState).pendingRuns;
      if (applyStreamNotice(stored, before.streams, action.payload)) StorageTTL.set(STORAGE_KEYS.SESSION_TODO, stored);
    },
  });

  return listener.middleware;
}

/**
 * Connects a store to what happens outside it: every stream's notices reach its book, and the
 * book follows what other pages of the application store.
 */
export function connectPersistence(dispatch: (action: UnknownAction) => unknown): void {
  observeStreams((notice) => dispatch(pendingRunsActions.streamNotice(notice)));
  if (typeof window === 'undefined') return;
  window.addEventListener('storage', (event) => {
    if (event.key === STORAGE_KEYS.SESSION_TODO || event.key === null) dispatch(pendingRunsActions.storedRunsRead(readPendingRuns()));
  });
}
