// The notifications drawer: pages of the account's notifications, mark one or all as read.
import { CloseOutlined } from '@ant-design/icons';
import { Button, Drawer, Skeleton, message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { notificationService } from '../../api';
import { LoadFailed } from '../../components/LoadFailed';
import { claimFailure } from '../../lib/failure';
import { useLoadStatus } from '../../entities/user';
import { PAGE_SIZE, mapRecordToItem, notificationLanguage, type NotificationItem, type NotificationRecord } from './mapRecordToItem';
import { NOTIFICATION_ICONS } from './notificationIcons';
import './notifications.css';

export interface NotificationDrawerProps {
  open: boolean;
  onClose: () => void;
  onNotificationClick?: (item: NotificationItem) => void;
  onUnreadCountChange?: (count: number) => void;
  className?: string;
}

interface ListAnswer {
  items?: NotificationRecord[];
  pagination?: { total_pages?: number };
}

export function NotificationDrawer({ open, onClose, onNotificationClick, onUnreadCountChange, className }: NotificationDrawerProps) {
  const { t, i18n } = useTranslation();
  const [messageApi, holder] = message.useMessage();
  const [items, setItems] = useState<NotificationItem[]>([]);
  const [loading, setLoading] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [page, setPage] = useState(1);
  const [hasMore, setHasMore] = useState(true);

  // Loads one page; a later page's failure is told here, the first page's by its load status below.
  const loadPage = useCallback(
    async (next: number) => {
      if (next === 1) setLoading(true);
      else setLoadingMore(true);
      try {
        const answer = (await notificationService.list({ page: next, page_size: PAGE_SIZE, scope: 'all', unread_only: false })) as ListAnswer;
        const language = notificationLanguage(i18n.language);
        const mapped = (answer?.items ?? []).map((record) => mapRecordToItem(record, language));
        setItems((current) => (next === 1 ? mapped : [...current, ...mapped]));
        setPage(next);
        setHasMore(next < (answer?.pagination?.total_pages ?? 0));
      } catch (error) {
        // The drawer tells a failed load itself (its notice, and Retry for the first page), in
        // place of the window's network notice.
        claimFailure(error);
        if (next === 1) throw error;
        void messageApi.error(t('common.notification.loadFailed'));
      } finally {
        setLoading(false);
        setLoadingMore(false);
      }
    },
    [i18n.language, messageApi, t],
  );

  // Each opening starts again from page 1 (and only an opening: a language change does not reload).
  const latestLoadPage = useRef(loadPage);
  latestLoadPage.current = loadPage;
  const firstPage = useCallback(() => latestLoadPage.current(1), []);
  const { status: firstStatus, retry } = useLoadStatus(firstPage, { enabled: open });
  const firstFailed = firstStatus === 'failed';
  useEffect(() => {
    if (firstFailed) void messageApi.error(t('common.notification.loadFailed'));
  }, [firstFailed, messageApi, t]);

  const clickItem = async (item: NotificationItem) => {
    if (item.read) {
      onNotificationClick?.(item);
      return;
    }
    try {
      await notificationService.markRead({ items: [{ id: Number(item.id), scope: item.scope }] });
      setItems((current) => current.map((entry) => (entry.id === item.id ? { ...entry, read: true } : entry)));
      onNotificationClick?.({ ...item, read: true });
    } catch (error) {
      claimFailure(error);
      void messageApi.error(t('common.notification.markReadFailed'));
    }
  };

  const markAll = async () => {
    try {
      await notificationService.markAllRead({ scope: 'all' });
      setItems((current) => current.map((entry) => ({ ...entry, read: true })));
      onUnreadCountChange?.(0);
    } catch (error) {
      claimFailure(error);
      void messageApi.error(t('common.notification.markReadFailed'));
    }
  };

  const anyUnread = items.some((item) => !item.read);
  return (
    <Drawer open={open} onClose={onClose} placement="right" width={400} closable={false} className={className} title={null}>
      {holder}
      <div className="notification-drawer__head">
        <h3>{t('common.notification.title')}</h3>
        <div style={{ display: 'flex', gap: 8, alignItems: 'center' }}>
          {anyUnread && (
            <Button autoInsertSpace={false} size="small" onClick={() => void markAll()}>
              {t('common.notification.markAllRead')}
            </Button>
          )}
          <button type="button" className="header-icon-button" aria-label={t('common.close')} onClick={onClose}>
            <CloseOutlined />
          </button>
        </div>
      </div>
      <div className="notification-drawer__body">
        {loading || firstStatus === 'loading' ? (
          [0, 1, 2].map((n) => (
            <div key={n} className="notification-card is-placeholder" data-testid="notification-placeholder">
              <Skeleton.Avatar shape="square" size={30} active />
              <Skeleton active title paragraph={{ rows: 1 }} />
            </div>
          ))
        ) : items.length === 0 && firstFailed ? (
          <LoadFailed text={t('common.notification.loadFailed')} onRetry={retry} />
        ) : items.length === 0 ? (
          <div className="notification-drawer__empty">{t('common.notification.noData')}</div>
        ) : (
          <>
            {items.map((item) => (
              <div
                key={item.id}
                role="button"
                tabIndex={0}
                data-notification={item.id}
                data-read={item.read}
                className={`notification-card${item.read ? ' read' : ''}`}
                onClick={() => void clickItem(item)}
              >
                {!item.read && <span className="notification-card__dot" data-testid="unread-dot" />}
                <span className="notification-card__icon">{NOTIFICATION_ICONS[item.type] ?? NOTIFICATION_ICONS.system}</span>
                <div className="notification-card__text">
                  {item.title && <div className="notification-card__title">{item.title}</div>}
                  {item.description && <div className="notification-card__description">{item.description}</div>}
                  {item.time && <div className="notification-card__time">{item.time}</div>}
                </div>
              </div>
            ))}
            {hasMore &&
              (loadingMore ? (
                <Skeleton active paragraph={false} />
              ) : (
                <Button autoInsertSpace={false} block onClick={() => !loading && !loadingMore && void loadPage(page + 1)}>
                  {t('common.loadMore')}
                </Button>
              ))}
          </>
        )}
      </div>
    </Drawer>
  );
}

export default NotificationDrawer;
