'use client';
// The header's user area: the sign-in entries, or the avatar opening the user menu.
import { Popover } from 'antd';
import { useState } from 'react';
import { useSelector } from 'react-redux';

import { AuthButtons, userSelectors } from '@workspace/entities/user';
import { UserMenu } from '@workspace/shell/header/UserMenu';
import { AvatarImage } from '@workspace/shell/profile/AvatarImage';

import { useNarrow } from './useNarrow';

export function SiteUserArea() {
  const registered = useSelector(userSelectors.isRegisteredLogin);
  const avatar = useSelector(userSelectors.userAvatar);
  const narrow = useNarrow();
  const [open, setOpen] = useState(false);
  if (!registered) return <AuthButtons />;
  return (
    <Popover
      open={open}
      onOpenChange={setOpen}
      trigger="click"
      placement="bottomRight"
      arrow={false}
      content={<UserMenu onMenuClick={() => setOpen(false)} showLanguageSwitch={narrow} />}
    >
      <span className="site-avatar" style={{ cursor: 'pointer' }}>
        <AvatarImage src={avatar} />
      </span>
    </Popover>
  );
}
