// The uploads panel: a shelf along the bottom of the window with each queued file, its progress, or
// for a file that was not added what did not happen and a Retry. The pages' frame gives up the
// shelf's height while it is shown (the `--tsr-upload-shelf` length), so the shelf never lies over a
// page's rows or their actions. The user may close it.
import { CloseOutlined, ExclamationCircleFilled } from '@ant-design/icons';
import { Button, Progress, Typography } from 'antd';
import { useLayoutEffect, useRef, type RefObject } from 'react';
import { useTranslation } from 'react-i18next';

import { useUploads, type QueuedUpload } from './UploadProvider';

/** The height the frame gives up for the shelf, set on the document's root element. */
export const UPLOAD_SHELF_SPACE = '--tsr-upload-shelf';

function useShelfSpace(shelf: RefObject<HTMLElement | null>) {
  useLayoutEffect(() => {
    const element = shelf.current;
    if (!element) return;
    const root = document.documentElement;
    const publish = () => root.style.setProperty(UPLOAD_SHELF_SPACE, `${Math.ceil(element.getBoundingClientRect().height)}px`);
    publish();
    // The shelf grows and shrinks with its entries (and with the window's width, which wraps them).
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(publish);
    observer?.observe(element);
    return () => {
      observer?.disconnect();
      root.style.removeProperty(UPLOAD_SHELF_SPACE);
    };
  }, [shelf]);
}

function Entry({ entry, onRetry }: { entry: QueuedUpload; onRetry: (uid: string) => void }) {
  const { t } = useTranslation();
  if (entry.status === 'error') {
    return (
      <div className="tsr-upload-indicator__row is-failed">
        <Typography.Text type="danger" className="tsr-upload-indicator__failure">
          <ExclamationCircleFilled aria-hidden="true" /> {t('upload.notAdded', { name: entry.name })}
        </Typography.Text>
        <Typography.Text type="secondary" className="tsr-upload-indicator__reason">
          {t(`upload.why.${entry.failedAt ?? 'send'}`)}
        </Typography.Text>
        <Button size="small" onClick={() => onRetry(entry.uid)} aria-label={t('upload.retryFile', { name: entry.name })}>
          {t('upload.retry')}
        </Button>
      </div>
    );
  }
  return (
    <div className="tsr-upload-indicator__row">
      <Typography.Text ellipsis>{entry.name}</Typography.Text>
      <Progress percent={entry.percent} size="small" status="active" aria-label={entry.name} />
    </div>
  );
}

export function GlobalUploadIndicator() {
  const { uploads, panelOpen } = useUploads();
  return panelOpen && uploads.length > 0 ? <Shelf /> : null;
}

function Shelf() {
  const { t } = useTranslation();
  const { uploads, retry, closePanel } = useUploads();
  const shelf = useRef<HTMLElement>(null);
  useShelfSpace(shelf);
  return (
    <aside ref={shelf} className="tsr-upload-indicator" aria-label={t('upload.title')} role="status">
      <div className="tsr-upload-indicator__head">
        <Typography.Text strong>{t('upload.title')}</Typography.Text>
        <Button type="text" size="small" icon={<CloseOutlined />} aria-label={t('upload.close')} onClick={closePanel} />
      </div>
      <div className="tsr-upload-indicator__list">
        {uploads.map((entry) => (
          <Entry key={entry.uid} entry={entry} onRetry={retry} />
        ))}
      </div>
    </aside>
  );
}
