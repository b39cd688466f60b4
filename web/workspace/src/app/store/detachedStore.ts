// A second store for dialogs rendered into roots of their own outside the application root.
// It shares no state with the rendered store; the dialogs reach it through store/detached.ts.
import { provideDetachedStore } from '../../store/detached';
import { createAppStore } from './createAppStore';

export const { store: detachedStore } = createAppStore();

provideDetachedStore(detachedStore);
