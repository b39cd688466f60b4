// The sidebar's foot: the avatar with the user menu and the bell, or the sign-in entries.
import { useState } from 'react';

import { Popover } from '../../components/Popover';

import { AuthButtons, userSelectors } from '../../entities/user';
import { useAppSelector } from '../../store/hooks';
import { UserMenu } from '../header/UserMenu';
import { NotificationBell } from '../notifications/NotificationBell';
import { AvatarImage } from '../profile/AvatarImage';
import { LanguageSelect } from './LanguageSelect';

export function Bottom({ collapsed }: { collapsed: boolean }) {
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const name = useAppSelector(userSelectors.userName);
  const avatar = useAppSelector(userSelectors.userAvatar);
  const [open, setOpen] = useState(false);
  if (!registered) {
    return (
      <div className="sidebar-bottom">
        <AuthButtons collapsed={collapsed} />
        <LanguageSelect collapsed={collapsed} />
      </div>
    );
  }
  return (
    <div className={`sidebar-bottom${collapsed ? ' collapsed' : ''}`}>
      <Popover
        open={open}
        onOpenChange={setOpen}
        trigger="click"
        placement="topLeft"
        arrow={false}
        getPopupContainer={(node) => node.parentElement ?? document.body}
        content={<UserMenu showLanguageSwitch alwaysShowLanguageSwitch onMenuClick={() => setOpen(false)} />}
      >
        <button type="button" className="avatar-trigger" aria-label={name || 'User'}>
          <AvatarImage src={avatar} style={{ width: 36, height: 36 }} />
        </button>
      </Popover>
      <NotificationBell />
    </div>
  );
}
