// Whether the window is narrow (768 px or less), followed on resize.
import { useEffect, useState } from 'react';

export const MobileLayoutEdgeWidth = 768;

const isNarrow = () => typeof window !== 'undefined' && window.innerWidth <= MobileLayoutEdgeWidth;

export function useNarrow(): boolean {
  const [narrow, setNarrow] = useState(isNarrow);
  useEffect(() => {
    const update = () => setNarrow(isNarrow());
    window.addEventListener('resize', update);
    return () => window.removeEventListener('resize', update);
  }, []);
  return narrow;
}
