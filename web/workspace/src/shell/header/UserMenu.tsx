// The user menu: who is signed in, "Check for Updates" in the desktop, then the account entries.
import { message } from 'antd';
import { Fragment, lazy, Suspense, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { desktopInvoke, isDesktopRuntime, openExternalUrl } from '@tessarka/common/desktop';
import { logoutLogto, userActions, userSelectors } from '../../entities/user';
import { runDesktopUpdateFlow } from '../../features/update';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { isHttpUrl } from '../brand/shellSettings';
import { AvatarImage } from '../profile/AvatarImage';
import { LanguageSwitch } from './LanguageSwitch';
import { contactUsTarget, menuDisplayName, routeEntryMethod, userMenuItems, type UserMenuItem } from './userMenuItems';
import './header.css';

export interface UserMenuProps {
  onMenuClick?: (item: UserMenuItem) => void;
  showUserInfo?: boolean;
  showLanguageSwitch?: boolean;
  alwaysShowLanguageSwitch?: boolean;
}

// The profile dialog's code loads when it is first asked for; once shown it stays mounted, so it
// closes with its animation.
const MyProfile = lazy(() => import('../profile/MyProfile').then((m) => ({ default: m.MyProfile })));

function ProfileDialog() {
  const asked = useAppSelector(userSelectors.showProfile);
  const [shown, setShown] = useState(asked);
  if (asked && !shown) setShown(true);
  if (!shown) return null;
  return (
    <Suspense fallback={null}>
      <MyProfile />
    </Suspense>
  );
}

async function openFeedback(target: string) {
  // The entry is listed only with a usable form address; this guards the address once more.
  if (!isHttpUrl(target)) return;
  if (isDesktopRuntime()) {
    try {
      await desktopInvoke('open_system_url', { url: target });
      return;
    } catch (error) {
      console.warn('[UserMenu] open_system_url failed', error);
    }
  }
  await openExternalUrl(target, '_blank');
}

export function UserMenu({ onMenuClick, showUserInfo = true, showLanguageSwitch = false, alwaysShowLanguageSwitch = false }: UserMenuProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const user = useAppSelector(userSelectors.user);
  const avatar = useAppSelector(userSelectors.userAvatar);
  const desktop = isDesktopRuntime();

  const run = (item: UserMenuItem) => {
    onMenuClick?.(item);
    if (item.action === 'logout') {
      try {
        dispatch(userActions.clearUser());
      } catch {
        // Sign-out goes on.
      }
      void logoutLogto();
      return;
    }
    if (item.action === 'modal' && item.id === 'my-account') {
      dispatch(userActions.showProfile());
      return;
    }
    if (item.targetIsFeedback) {
      void openFeedback(item.target ?? '');
      return;
    }
    if (item.id === 'contact-us' && desktop) {
      // The desktop serves the contact page only through the account pages' document.
      window.open(contactUsTarget(true), '_blank');
      return;
    }
    const target = item.target ?? '/';
    if (routeEntryMethod(window.location.pathname, !!item.targetIsSearch) === 'location') window.location.assign(target);
    else window.open(target, '_self');
  };

  return (
    <div className="user-menu">
      <ProfileDialog />
      {showUserInfo && (
        <div className="user-menu__info">
          <AvatarImage src={avatar} style={{ width: 40, height: 40 }} />
          <div>
            <div className="user-menu__name">{menuDisplayName(user)}</div>
            <div className="user-menu__email">{(typeof user?.email === 'string' && user.email) || '-'}</div>
          </div>
        </div>
      )}
      <div className="user-menu__entries">
        {desktop && (
          <button
            type="button"
            className="user-menu__entry"
            onClick={() => void runDesktopUpdateFlow({ t, mode: 'manual', messageApi: message })}
          >
            <span>{t('userMenu.actions.checkForUpdates')}</span>
            <span aria-hidden>›</span>
          </button>
        )}
        {userMenuItems().map((item) => (
          <Fragment key={item.id}>
            {item.id === 'sign-out' && showLanguageSwitch && <LanguageSwitch variant="menuInline" forceDesktop={alwaysShowLanguageSwitch} />}
            <button
              type="button"
              className={`user-menu__entry${item.danger ? ' is-danger' : ''}`}
              data-entry={item.id}
              onClick={() => run(item)}
            >
              <span>{t(item.i18nKey)}</span>
              <span aria-hidden>›</span>
            </button>
          </Fragment>
        ))}
      </div>
    </div>
  );
}

export default UserMenu;
