// The icon of each kind of notification; the bell shows the "system" one.
import { BellOutlined, GiftOutlined, RocketOutlined, StarOutlined } from '@ant-design/icons';
import type { ReactNode } from 'react';

import type { NotificationType } from './mapRecordToItem';

export const NOTIFICATION_ICONS: Record<NotificationType, ReactNode> = {
  new_feature: <StarOutlined />,
  upgrade: <RocketOutlined />,
  activity: <GiftOutlined />,
  system: <BellOutlined />,
};
