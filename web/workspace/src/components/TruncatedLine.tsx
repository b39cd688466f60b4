// One line of text cut with an ellipsis.
import type { CSSProperties, ReactNode } from 'react';

export function TruncatedLine({ title, children, className, style }: { title?: string; children?: ReactNode; className?: string; style?: CSSProperties }) {
  return (
    <div className={className} title={title} style={{ flex: '1 1 auto', minWidth: 0, overflow: 'hidden', whiteSpace: 'nowrap', textOverflow: 'ellipsis', ...style }}>
      {children}
    </div>
  );
}

export default TruncatedLine;
