// A call-to-action: an optional icon, the title and a right arrow in one clickable box. A native
// button, so it takes focus and answers Enter and Space like any other.
import { ArrowRightOutlined } from '@ant-design/icons';
import { memo, type ReactNode } from 'react';

import './tryButton.css';

export interface TryButtonProps {
  title: ReactNode;
  onClick?: () => void;
  icon?: ReactNode;
  className?: string;
}

export const TryButton = memo(function TryButton({ title, onClick, icon = null, className }: TryButtonProps) {
  return (
    <button type="button" className={['try-button', className].filter(Boolean).join(' ')} onClick={onClick}>
      {icon}
      <span className="try-button__title">{title}</span>
      <ArrowRightOutlined className="try-button__arrow" aria-hidden />
    </button>
  );
});
