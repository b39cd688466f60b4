'use client';
// The header's user area: the workspace's (the sign-in entries, or the avatar opening the user
// menu), with the site's own trigger: the avatar and the user's name, so the header says who is
// signed in even when the user has no picture.
import { AvatarImage, UserActions } from '@tessarka/common/header';

import { useStoredSessionRead } from './SiteProviders';

const siteAvatar = ({ name, avatar }: { name: string; avatar?: string }) => (
  <button type="button" className="site-avatar" aria-label={name || undefined}>
    <AvatarImage src={avatar} />
    {name && <span className="site-user-name">{name}</span>}
  </button>
);

export function SiteUserArea() {
  // The page is exported without a user: until the stored sign-in is read, the area stays blank
  // rather than offer "Sign In" to a user who is signed in.
  if (!useStoredSessionRead()) return <span className="site-user-pending" aria-hidden="true" />;
  return <UserActions renderTrigger={siteAvatar} menuInPlace={false} />;
}
