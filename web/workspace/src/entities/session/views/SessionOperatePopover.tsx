// A session row's menu: rename or delete, each handed to its dialog through the event bus.
import { DeleteOutlined, EditOutlined } from '@ant-design/icons';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { Popover, type PopoverProps } from '../../../components/Popover';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import type { SessionRecord } from '../sessionSlice';

export interface SessionOperatePopoverProps extends Omit<PopoverProps, 'content' | 'children'> {
  item: SessionRecord;
  children: ReactNode;
}

export function SessionOperatePopover({ item, children, ...popover }: SessionOperatePopoverProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);

  const choose = (event: string) => {
    setOpen(false);
    getGlobalEventBus().emit(event, item);
  };

  const content = (
    <div className="tsr-session-menu" role="menu">
      <button
        type="button"
        role="menuitem"
        className="tsr-session-menu__item"
        style={{ color: '#23282F' }}
        onClick={() => choose(EVENT_BUS_KEY.editSession)}
      >
        <EditOutlined /> {t('common.rename')}
      </button>
      <button
        type="button"
        role="menuitem"
        className="tsr-session-menu__item"
        style={{ color: '#DE524C' }}
        onClick={() => choose(EVENT_BUS_KEY.deleteSession)}
      >
        <DeleteOutlined /> {t('common.delete')}
      </button>
    </div>
  );

  return (
    <Popover
      trigger="click"
      placement="bottomRight"
      destroyOnHidden
      {...popover}
      open={open}
      onOpenChange={setOpen}
      content={content}
    >
      {children}
    </Popover>
  );
}
