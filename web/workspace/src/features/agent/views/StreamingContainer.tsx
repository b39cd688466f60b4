// A scroll container that follows new content at its bottom until the reader scrolls up.
import { useEffect, useRef, type HTMLAttributes, type ReactNode } from 'react';

export interface StreamingContainerProps extends HTMLAttributes<HTMLDivElement> {
  children?: ReactNode;
  blockHeight?: number;
}

const FOLLOW_SCROLL_MS = 300;

export function StreamingContainer({ children, className, blockHeight = 80, onScroll, ...rest }: StreamingContainerProps) {
  const container = useRef<HTMLDivElement>(null);
  const sentinel = useRef<HTMLDivElement>(null);
  const follow = useRef(true);
  const lastScroll = useRef(0);

  useEffect(() => {
    const target = sentinel.current;
    if (!target || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver((entries) => {
      const left = entries.some((entry) => !entry.isIntersecting);
      const now = Date.now();
      if (left && follow.current && now - lastScroll.current >= FOLLOW_SCROLL_MS) {
        lastScroll.current = now;
        target.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
      }
    });
    observer.observe(target);
    return () => observer.disconnect();
  }, []);

  return (
    <div
      ref={container}
      className={className}
      style={{ overflowY: 'auto' }}
      onScroll={(event) => {
        const element = event.currentTarget;
        follow.current = element.scrollHeight - element.scrollTop - element.clientHeight < blockHeight + 10;
        onScroll?.(event);
      }}
      {...rest}
    >
      {children}
      <div ref={sentinel} style={{ height: blockHeight }} aria-hidden="true" />
    </div>
  );
}
