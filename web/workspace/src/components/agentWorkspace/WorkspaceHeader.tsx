// The head of an agent workspace: the title, the run's status badge and the actions the page offers.
import type { ReactNode } from 'react';

import './agentWorkspace.css';

export interface WorkspaceHeaderProps {
  className: string;
  title: ReactNode;
  /** The badge's kind (its `tsr-badge-<kind>` class) and text; `active` marks a run going on. */
  badge?: { kind: string; label: string; active?: boolean };
  /** Shown in the actions row; without any, there is no row. */
  actions?: ReactNode;
}

export function WorkspaceHeader({ className, title, badge, actions }: WorkspaceHeaderProps) {
  return (
    <header className={className}>
      <h1>{title}</h1>
      {badge && (
        <span className={`tsr-badge tsr-badge-${badge.kind}`} data-active={badge.active ? 'true' : undefined}>
          {badge.label}
        </span>
      )}
      {actions && <div className="tsr-actions">{actions}</div>}
    </header>
  );
}
