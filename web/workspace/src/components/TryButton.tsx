// A call-to-action box: icon, title and a right arrow.
import { memo, type ReactNode } from 'react';

export interface TryButtonProps {
  title: ReactNode;
  onClick?: () => void;
  icon?: ReactNode;
  className?: string;
}

export const TryButton = memo(function TryButton({ title, onClick, icon = null, className }: TryButtonProps) {
  return (
    <div
      role="button"
      tabIndex={0}
      className={['try-button', className].filter(Boolean).join(' ')}
      onClick={onClick}
      onKeyDown={(event) => {
        if (event.key === 'Enter' || event.key === ' ') onClick?.();
      }}
    >
      {icon}
      <span className="try-button-title">{title}</span>
      <svg width="12" height="12" viewBox="0 0 24 24" aria-hidden="true">
        <path d="M8.6 3.6 17 12l-8.4 8.4-1.8-1.8L13.4 12 6.8 5.4z" fill="currentColor" />
      </svg>
    </div>
  );
});
