// Text clamped to a few lines; the tooltip with the whole text opens only while it is clamped.
import { Tooltip } from 'antd';
import { useCallback, useEffect, useRef, useState, type HTMLAttributes, type ReactNode } from 'react';

export interface TruncatedTextProps extends Omit<HTMLAttributes<HTMLDivElement>, 'title'> {
  title?: ReactNode;
  children?: ReactNode;
  maxLines?: number;
}

export function TruncatedText({ title, children, className, maxLines = 2, style, ...rest }: TruncatedTextProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [clamped, setClamped] = useState(false);
  const measure = useCallback(() => {
    const element = ref.current;
    if (element) setClamped(element.scrollHeight > element.clientHeight + 1);
  }, []);
  useEffect(() => measure(), [measure, children, title]);
  useEffect(() => {
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure]);
  return (
    <Tooltip title={clamped ? title : undefined}>
      <div
        ref={ref}
        className={className}
        style={{ display: '-webkit-box', WebkitLineClamp: maxLines, WebkitBoxOrient: 'vertical', overflow: 'hidden', ...style }}
        {...rest}
      >
        {children}
      </div>
    </Tooltip>
  );
}
