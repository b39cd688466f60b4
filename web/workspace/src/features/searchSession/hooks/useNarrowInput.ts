// On narrow screens the input box gives way to the results: it hides while the reader scrolls the
// session's results down and comes back when they scroll up.
import { useEffect, useState } from 'react';

import { throttle } from '../../../utils/throttle';

const LOOK_EVERY_MS = 100;
const SCROLL_EVERY_MS = 100;
const HIDE_AFTER_PX = 4;

export function useNarrowInput(enabled: boolean, containerId: string): boolean {
  const [visible, setVisible] = useState(true);
  useEffect(() => {
    if (!enabled) {
      setVisible(true);
      return undefined;
    }
    let element: HTMLElement | null = null;
    let last = 0;
    const onScroll = throttle(
      () => {
        if (!element) return;
        const top = element.scrollTop;
        if (top - last >= HIDE_AFTER_PX) setVisible(false);
        else if (top < last) setVisible(true);
        last = top;
      },
      SCROLL_EVERY_MS,
    );
    const attach = () => {
      element = document.getElementById(containerId);
      if (!element) return false;
      last = element.scrollTop;
      element.addEventListener('scroll', onScroll);
      return true;
    };
    const looking = attach() ? undefined : setInterval(() => attach() && clearInterval(looking), LOOK_EVERY_MS);
    return () => {
      clearInterval(looking);
      onScroll.cancel();
      element?.removeEventListener('scroll', onScroll);
    };
  }, [containerId, enabled]);
  return visible;
}
