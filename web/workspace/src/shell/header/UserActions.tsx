// The header's user area: the avatar with the user menu, or the sign-in entries.
import { Popover } from 'antd';
import { useState } from 'react';

import { AuthButtons, userSelectors } from '../../entities/user';
import { useAppSelector } from '../../store/hooks';
import { useIsMobileLayout } from '../../components/useIsMobileLayout';
import { AvatarImage } from '../profile/AvatarImage';
import { UserMenu } from './UserMenu';

export function UserActions() {
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const name = useAppSelector(userSelectors.userName);
  const avatar = useAppSelector(userSelectors.userAvatar);
  const narrow = useIsMobileLayout();
  const [open, setOpen] = useState(false);
  if (!registered) return <AuthButtons />;
  return (
    <Popover
      open={open}
      onOpenChange={setOpen}
      trigger="click"
      placement="bottomRight"
      arrow={false}
      getPopupContainer={(node) => node.parentElement ?? document.body}
      content={<UserMenu showLanguageSwitch={narrow} onMenuClick={() => setOpen(false)} />}
    >
      <button type="button" className="avatar-trigger" aria-label={name || 'User'}>
        <AvatarImage src={avatar} style={{ width: 36, height: 36 }} />
      </button>
    </Popover>
  );
}

export default UserActions;
