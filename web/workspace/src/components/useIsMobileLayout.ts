// One rule for every screen: a window whose inner width is 768 px or less is narrow.
import { useEffect, useState } from 'react';

export const MobileLayoutEdgeWidth = 768;

export const isNarrowWidth = (width: number): boolean => width <= MobileLayoutEdgeWidth;

const currentlyNarrow = () => (typeof window === 'undefined' ? false : isNarrowWidth(window.innerWidth));

export function useIsMobileLayout(): boolean {
  const [narrow, setNarrow] = useState(currentlyNarrow);
  useEffect(() => {
    const onResize = () => setNarrow(currentlyNarrow());
    window.addEventListener('resize', onResize);
    onResize();
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return narrow;
}

/** The recent-sessions drawer: 260 px, or 82 % of a narrower window. */
export const drawerWidthFor = (innerWidth: number): number => Math.min(260, Math.floor((82 * innerWidth) / 100));
