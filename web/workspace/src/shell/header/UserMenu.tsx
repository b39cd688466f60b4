// Placeholder until the shell screens land: the user menu.
export interface UserMenuProps {
  onMenuClick?: () => void;
  showUserInfo?: boolean;
  showLanguageSwitch?: boolean;
  alwaysShowLanguageSwitch?: boolean;
}

export function UserMenu(_props: UserMenuProps) {
  return <div className="user-menu" role="menu" />;
}
export default UserMenu;
