// A second store for dialogs rendered into roots of their own outside the application root.
// It shares no state with the rendered store.
import { createAppStore } from './createAppStore';

export const { store: detachedStore } = createAppStore();
