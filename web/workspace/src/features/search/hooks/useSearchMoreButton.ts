// The verified papers table's floating "Search More": shown while the rows scroll down, leaving
// (with its animation) while they scroll up, hidden when it is not allowed or was used.
import { useEffect, useState } from 'react';

export type SearchMoreState = 'hidden' | 'shown' | 'leaving';

export function useSearchMoreButton(allowed: boolean, wrapper: React.RefObject<HTMLElement>, bodyElement: () => HTMLElement | null) {
  const [state, setState] = useState<SearchMoreState>('hidden');

  useEffect(() => {
    if (!allowed) {
      setState('hidden');
      return;
    }
    let body: HTMLElement | null = null;
    let lastTop = 0;
    let frame = 0;
    let tries = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        if (!body) return;
        const top = body.scrollTop;
        if (top > lastTop) setState('shown');
        else if (top < lastTop) setState((current) => (current === 'shown' ? 'leaving' : current));
        lastTop = top;
      });
    };
    // The kit replaces the body element when the table goes from empty to filled (and back), so
    // the watch stays on and moves the listener to the body that is there now.
    const attach = () => {
      const found = bodyElement();
      if (found === body) return !!body;
      body?.removeEventListener('scroll', onScroll);
      body = found;
      lastTop = body?.scrollTop ?? 0;
      body?.addEventListener('scroll', onScroll, { passive: true });
      return !!body;
    };
    const observer = new MutationObserver(() => attach());
    if (wrapper.current) observer.observe(wrapper.current, { childList: true, subtree: true });
    attach();
    const timer = setInterval(() => {
      tries += 1;
      if (attach() || tries >= 50) clearInterval(timer);
    }, 100);
    return () => {
      observer.disconnect();
      clearInterval(timer);
      if (frame) cancelAnimationFrame(frame);
      body?.removeEventListener('scroll', onScroll);
    };
  }, [allowed, bodyElement, wrapper]);

  return {
    state,
    /** The leaving animation ended. */
    settle: () => setState((current) => (current === 'leaving' ? 'hidden' : current)),
    dismiss: () => setState('hidden'),
  };
}
