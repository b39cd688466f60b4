// The uploads in flight, with their progress, in a corner of the page.
import { Progress, Typography } from 'antd';
import { useTranslation } from 'react-i18next';

import { useUploads } from './UploadProvider';

export function GlobalUploadIndicator() {
  const { t } = useTranslation();
  const { uploads } = useUploads();
  const visible = uploads.filter((entry) => entry.status !== 'done');
  if (visible.length === 0) return null;
  return (
    <aside className="tsr-upload-indicator" aria-label={t('upload.title')} role="status">
      <Typography.Text strong>{t('upload.title')}</Typography.Text>
      {visible.map((entry) => (
        <div key={entry.uid} className="tsr-upload-indicator__row">
          <Typography.Text ellipsis style={{ maxWidth: 220 }}>
            {entry.name}
          </Typography.Text>
          <Progress
            percent={entry.percent}
            size="small"
            status={entry.status === 'error' ? 'exception' : 'active'}
            aria-label={entry.name}
          />
          {entry.error ? <Typography.Text type="danger">{entry.error}</Typography.Text> : null}
        </div>
      ))}
    </aside>
  );
}
