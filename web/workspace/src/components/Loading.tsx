// A small loading indicator: a circle, or the spinning loading mark.
import type { CSSProperties } from 'react';

export interface LoadingProps {
  size?: number;
  type?: string;
  animationType?: string;
  className?: string;
}

export function Loading({ size = 14, type, animationType, className }: LoadingProps) {
  const style = { '--size': `${size}px` } as CSSProperties;
  return (
    <div className={['loading', className].filter(Boolean).join(' ')} style={style} role="status" aria-busy="true">
      {type === 'circle' ? (
        <div className={`loading-circle ${animationType ?? 'linear'}`} />
      ) : (
        <svg className={animationType ?? 'bezier'} width={size} height={size} viewBox="0 0 24 24" aria-hidden="true">
          <path d="M12 2a10 10 0 1 0 10 10h-2.5A7.5 7.5 0 1 1 12 4.5z" fill="currentColor" />
        </svg>
      )}
    </div>
  );
}
