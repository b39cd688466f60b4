// The bell: a dot while unread notifications exist; asks for the count on mount and after each close.
import { Badge } from 'antd';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { notificationService } from '../../api';
import { NOTIFICATION_ICONS, NotificationDrawer } from './NotificationDrawer';

export function NotificationBell() {
  const { t } = useTranslation();
  const [count, setCount] = useState(0);
  const [open, setOpen] = useState(false);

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
      <button type="button" className="notification-bell" aria-label={t('common.notification.title')} onClick={() => setOpen(true)}>
        <Badge dot={count > 0}>{NOTIFICATION_ICONS.system}</Badge>
      </button>
      <NotificationDrawer
        open={open}
        onClose={() => {
          setOpen(false);
          void refresh();
        }}
        onUnreadCountChange={setCount}
      />
    </>
  );
}

export default NotificationBell;
