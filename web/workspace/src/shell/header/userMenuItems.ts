// The user menu's entries and how a route entry loads its page.
import { DESKTOP_CONTACT_US_URL, getFeedbackUrl } from '../brand/shellSettings';

export interface UserMenuItem {
  id: 'my-account' | 'feedback' | 'contact-us' | 'sign-out';
  i18nKey: string;
  action: 'modal' | 'route' | 'logout';
  target?: string;
  targetIsSearch?: boolean;
  targetIsFeedback?: boolean;
  danger?: boolean;
  visible: 'always';
}

/** The menu's entries; "Feedback" only when the build supplies a usable form address. */
export const userMenuItems = (): UserMenuItem[] => {
  const feedback = getFeedbackUrl();
  const items: UserMenuItem[] = [
    { id: 'my-account', i18nKey: 'userMenu.actions.myAccount', action: 'modal', target: '/user', visible: 'always' },
    {
      id: 'feedback',
      i18nKey: 'userMenu.profile.feedback',
      action: 'route',
      target: feedback,
      targetIsSearch: true,
      targetIsFeedback: true,
      visible: 'always',
    },
    { id: 'contact-us', i18nKey: 'common.contactUsObj.title', action: 'route', target: '/contact-us', targetIsSearch: false, visible: 'always' },
    { id: 'sign-out', i18nKey: 'userMenu.actions.signOut', action: 'logout', danger: true, visible: 'always' },
  ];
  return feedback ? items : items.filter((item) => item.id !== 'feedback');
};

/**
 * A route entry's page load: the location is set when exactly one of "the current path is a search
 * page" and "the entry targets search" holds; otherwise the page opens itself with "_self".
 */
export const routeEntryMethod = (pathname: string, targetIsSearch: boolean): 'location' | 'open' =>
  pathname.includes('/app/search') !== targetIsSearch ? 'location' : 'open';

/** The contact page: in the desktop the account pages' document in a tab; in a browser "/contact-us". */
export const contactUsTarget = (desktop: boolean): string => (desktop ? DESKTOP_CONTACT_US_URL : '/contact-us');

const NAME_LIMIT = 10;

/** The menu's name line: the first present name, cut to 10 characters with "..." appended. */
export function menuDisplayName(user: Record<string, unknown> | null | undefined): string {
  const name = [user?.preferred_username, user?.name, user?.username].find((value) => typeof value === 'string' && value !== '') as
    | string
    | undefined;
  if (!name) return 'User';
  return name.length > NAME_LIMIT ? `${name.slice(0, NAME_LIMIT)}...` : name;
}
