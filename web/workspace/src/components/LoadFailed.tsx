// What a list or page shows when its load failed: a plain message and Retry, never the empty-list
// text (an empty list and a failed load are different news for the user).
import { ReloadOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';

import './loadFailed.css';

export interface LoadFailedProps {
  onRetry: () => void;
  /** A screen's own failure text; the shared "Failed to load" otherwise. */
  text?: string;
  className?: string;
}

export function LoadFailed({ onRetry, text, className }: LoadFailedProps) {
  const { t } = useTranslation();
  return (
    <div role="alert" className={`tsr-load-failed${className ? ` ${className}` : ''}`} data-load-state="failed">
      <span className="tsr-load-failed-text">{text ?? t('errors.loadFailed')}</span>
      <Button size="small" icon={<ReloadOutlined aria-hidden="true" />} onClick={onRetry}>
        {t('errors.retry')}
      </Button>
    </div>
  );
}
