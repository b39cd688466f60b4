// A tooltip that costs nothing until it is wanted. The kit's tooltip mounts its own trigger
// machinery (event wrappers, a resize observer, a portal) with every control it wraps; a table
// with three icon buttons per row pays for that in every row before the user has pointed at any.
// This keeps the control as it is, in a plain wrapper that follows the pointer, and mounts the
// kit's tooltip beside it when the pointer first comes over it, anchored to an empty box laid over
// the control. The control itself is never mounted again, so a press that follows the pointer's
// arrival (a tap, a test's click) reaches it. Like the kit's own, it shows on hover only; the
// controls it wraps carry their names for keyboards and screen readers.
import { Tooltip } from 'antd';
import { useState, type CSSProperties, type ReactElement, type ReactNode } from 'react';

const WRAPPER: CSSProperties = { position: 'relative', display: 'inline-flex' };
const ANCHOR: CSSProperties = { position: 'absolute', inset: 0, pointerEvents: 'none' };

export function HoverTooltip({ title, children }: { title: ReactNode; children: ReactElement }) {
  // `seen`: the pointer has come over the control once, so the tooltip is mounted from then on.
  const [seen, setSeen] = useState(false);
  const [over, setOver] = useState(false);
  return (
    <span
      style={WRAPPER}
      onMouseEnter={() => {
        setSeen(true);
        setOver(true);
      }}
      onMouseLeave={() => setOver(false)}
    >
      {children}
      {seen ? (
        <Tooltip title={title} open={over}>
          <span aria-hidden="true" style={ANCHOR} />
        </Tooltip>
      ) : null}
    </span>
  );
}
