// One rule for every page: a window whose inner width is 768 px or less is narrow.
import { useSyncExternalStore } from 'react';

export const NARROW_MAX_WIDTH = 768;

export const isNarrowWidth = (width: number): boolean => width <= NARROW_MAX_WIDTH;

const subscribe = (onChange: () => void) => {
  window.addEventListener('resize', onChange);
  return () => window.removeEventListener('resize', onChange);
};

const narrowNow = () => isNarrowWidth(window.innerWidth);

// A page rendered ahead of time (the site's) was rendered wide: its first render in the browser
// agrees with that, and the window's own width follows at once.
const renderedAhead = () => false;

/** Whether the window is narrow, followed as it is resized. */
export function useNarrow(): boolean {
  return useSyncExternalStore(subscribe, narrowNow, renderedAhead);
}
