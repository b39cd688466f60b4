'use client';
// The header's user area: the workspace's (the sign-in entries, or the avatar opening the user
// menu), with the site's own avatar trigger.
import { AvatarImage, UserActions } from '@tessarka/common/header';

const siteAvatar = ({ avatar }: { avatar?: string }) => (
  <span className="site-avatar" style={{ cursor: 'pointer' }}>
    <AvatarImage src={avatar} />
  </span>
);

export function SiteUserArea() {
  return <UserActions renderTrigger={siteAvatar} menuInPlace={false} />;
}
