// The store that dialogs rendered into roots of their own (outside the application root) run on.
// The composition root makes it at start-up (app/store/detachedStore.ts) and hands it here, so a
// screen opens such a dialog with a plain call and no layer below the app imports the root.
import type { Store } from '@reduxjs/toolkit';

let detached: Store | null = null;

export function provideDetachedStore(store: Store): void {
  detached = store;
}

/** The detached store; the start-up code hands it over before any screen runs. */
export function detachedStore(): Store {
  if (!detached) throw new Error('The detached store has not been made yet');
  return detached;
}
