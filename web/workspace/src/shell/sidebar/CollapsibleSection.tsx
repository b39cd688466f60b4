// A history slot: the list itself while expanded, a clock button with a hover list while collapsed.
import { ClockCircleOutlined } from '@ant-design/icons';
import { Popover } from 'antd';
import type { ComponentType, ReactNode } from 'react';

export function CollapsibleSection({
  show,
  collapsed,
  icon: Icon = ClockCircleOutlined,
  children,
  label,
}: {
  show: boolean;
  collapsed: boolean;
  icon?: ComponentType<{ style?: React.CSSProperties }>;
  children: ReactNode;
  label?: string;
}) {
  if (!show) return null;
  if (!collapsed) return <div className="session-scroll">{children}</div>;
  return (
    <Popover
      placement="rightTop"
      arrow={false}
      trigger="hover"
      getPopupContainer={() => document.body}
      content={<div style={{ width: 240 }}>{children}</div>}
    >
      <button type="button" className="sidebar-slot-button" aria-label={label} onClick={(event) => event.stopPropagation()}>
        <Icon style={{ width: 20, height: 20, fontSize: 20 }} />
      </button>
    </Popover>
  );
}
