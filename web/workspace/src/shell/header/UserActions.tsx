// The header's user area: the avatar with the user menu, or the sign-in entries. The workspace's
// header and the site's header both show it; the site draws its own avatar trigger.
import { useState, type ReactNode } from 'react';

import { useNarrow } from '@tessarka/common/narrow';

import { Popover } from '../../components/Popover';
import { AuthButtons, userSelectors } from '../../entities/user';
import { useAppSelector } from '../../store/hooks';
import { AvatarImage } from '../profile/AvatarImage';
import { UserMenu } from './UserMenu';

export interface UserActionsProps {
  /** The element that opens the menu, given the user's name and picture. */
  renderTrigger?: (user: { name: string; avatar?: string }) => ReactNode;
  /** Whether the menu opens inside the header (else at the end of the document). */
  menuInPlace?: boolean;
}

const avatarButton = ({ name, avatar }: { name: string; avatar?: string }) => (
  <button type="button" className="avatar-trigger" aria-label={name || 'User'}>
    <AvatarImage src={avatar} style={{ width: 36, height: 36 }} />
  </button>
);

export function UserActions({ renderTrigger = avatarButton, menuInPlace = true }: UserActionsProps) {
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const name = useAppSelector(userSelectors.userName);
  const avatar = useAppSelector(userSelectors.userAvatar);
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
      getPopupContainer={menuInPlace ? (node) => node.parentElement ?? document.body : undefined}
      content={<UserMenu showLanguageSwitch={narrow} onMenuClick={() => setOpen(false)} />}
    >
      {renderTrigger({ name, avatar })}
    </Popover>
  );
}

export default UserActions;
