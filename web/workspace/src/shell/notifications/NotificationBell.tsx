// The bell: a dot while unread notifications exist; asks for the count on mount and after each close.
import { Badge } from 'antd';
import { lazy, Suspense, useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { notificationService } from '../../api';
import { NOTIFICATION_ICONS } from './notificationIcons';
import './notifications.css';

// The drawer (its list, cards and the kit's drawer) loads on the bell's first click and stays
// mounted afterwards, so it closes with its animation and opens again at once.
const NotificationDrawer = lazy(() => import('./NotificationDrawer').then((m) => ({ default: m.NotificationDrawer })));

export function NotificationBell() {
  const { t } = useTranslation();
  const [count, setCount] = useState(0);
  const [open, setOpen] = useState(false);
  const [opened, setOpened] = useState(false);

  const refresh = useCallback(async () => {
    try {
      const answer = await notificationService.unreadCount();
      if (typeof answer?.total === 'number') setCount(answer.total);
    } catch {
      // The count stays as it was.
    }
  }, []);

  useEffect(() => {
    void refresh();
  }, [refresh]);

  return (
    <>
      <button
        type="button"
        className="notification-bell"
        aria-label={t('common.notification.title')}
        onClick={() => {
          setOpened(true);
          setOpen(true);
        }}
      >
        <Badge dot={count > 0}>{NOTIFICATION_ICONS.system}</Badge>
      </button>
      {opened && (
        <Suspense fallback={null}>
          <NotificationDrawer
            open={open}
            onClose={() => {
              setOpen(false);
              void refresh();
            }}
            onUnreadCountChange={setCount}
          />
        </Suspense>
      )}
    </>
  );
}

export default NotificationBell;
