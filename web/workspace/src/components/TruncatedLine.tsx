// One line of text with an ellipsis; its tooltip opens only while the text is cut.
import { Tooltip } from 'antd';
import { useCallback, useEffect, useRef, useState, type HTMLAttributes, type ReactNode } from 'react';

export interface TruncatedLineProps extends Omit<HTMLAttributes<HTMLDivElement>, 'title'> {
  title?: ReactNode;
  children?: ReactNode;
}

export function TruncatedLine({ title, children, className, style, ...rest }: TruncatedLineProps) {
  const content = useRef<HTMLDivElement>(null);
  const [cut, setCut] = useState(false);
  const measure = useCallback(() => {
    const element = content.current;
    if (element) setCut(element.scrollWidth > element.clientWidth);
  }, []);
  useEffect(() => {
    measure();
  }, [measure, title]);
  useEffect(() => {
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [measure]);
  return (
    <div
      className={className}
      style={{ flex: '1 1 auto', minWidth: 0, overflow: 'hidden', ...style }}
      {...rest}
    >
      <Tooltip title={title} placement="top" zIndex={9999} trigger={cut ? 'hover' : []}>
        <div ref={content} className="truncated-line" style={{ whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis' }}>
          {children}
        </div>
      </Tooltip>
    </div>
  );
}
