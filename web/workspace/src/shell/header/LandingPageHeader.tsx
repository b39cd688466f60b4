// The header of the search landing page, with a drop-down menu in a narrow window.
import { CloseOutlined, MenuOutlined } from '@ant-design/icons';
import { Divider, Drawer } from 'antd';
import { useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { useEffectEvent } from '../../lib/useEffectEvent';
import { Logo } from '../brand/Logo';
import { useNarrow } from '@tessarka/common/narrow';
import { openAgentTab } from '../sidebar/openAgentTab';
import { LanguageSwitch } from './LanguageSwitch';
import { UserActions } from './UserActions';
import { Workspace } from './Workspace';
import { landingTabItems, langPrefix, tabLabel, type HeaderTab } from './headerTabs';
import './header.css';

export const landingTabAddress = (tab: HeaderTab, language: string) => (tab.localePath ? `${langPrefix(language)}${tab.path}` : tab.path);

/** A drop-down row is active when the path starts with its address, or the address with the path (not on the language root). */
export function isLandingRowActive(pathname: string, address: string, language: string): boolean {
  return pathname.startsWith(address) || (address.startsWith(pathname) && pathname !== langPrefix(language));
}

export interface LandingPageHeaderProps {
  className?: string;
  pathname: string;
  rightElement?: ReactNode;
  onChangeTab?: (key: string, address: string) => void;
  onVisibleChange?: (open: boolean) => void;
}

export function LandingPageHeader({ className, pathname, rightElement, onChangeTab, onVisibleChange }: LandingPageHeaderProps) {
  const { t, i18n } = useTranslation();
  const narrow = useNarrow();
  const [menuOpen, setMenuOpen] = useState(false);
  const brand = getCurrentBrandConfig();
  const home = langPrefix(i18n.language);

  // Reported on mount and on every change of the menu's state (a new handler alone reports nothing).
  const report = useEffectEvent((open: boolean) => onVisibleChange?.(open));
  useEffect(() => {
    report(menuOpen);
  }, [menuOpen, report]);

  const click = async (tab: HeaderTab) => {
    const address = landingTabAddress(tab, i18n.language);
    if (tab.key === 'kestrin') await openAgentTab(tab.path);
    else window.location.assign(address);
    onChangeTab?.(tab.key, address);
  };

  if (narrow) {
    return (
      <header className={`tab-bar-container is-narrow ${className ?? ''}`}>
        <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
          <button type="button" className="header-icon-button" aria-label={t('common.navigation.more')} onClick={() => setMenuOpen(true)}>
            <MenuOutlined />
          </button>
          <a href={home} className="header-brand">
            {brand.displayName}
          </a>
        </div>
        {pathname.startsWith('/scholar-search') && <UserActions />}
        <Drawer open={menuOpen} placement="top" height="auto" closable={false} onClose={() => setMenuOpen(false)}>
          <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center' }}>
            <Logo type="img" size={30} onClick={() => window.location.assign(home)} />
            <button type="button" className="header-icon-button" aria-label="Close menu" onClick={() => setMenuOpen(false)}>
              <CloseOutlined />
            </button>
          </div>
          {landingTabItems
            .filter((tab) => !tab.hideInNarrow)
            .map((tab) => {
              const address = landingTabAddress(tab, i18n.language);
              return (
                <button
                  key={tab.key}
                  type="button"
                  className={`mobile-drawer-link${isLandingRowActive(pathname, address, i18n.language) ? ' is-active' : ''}`}
                  onClick={() => void click(tab)}
                >
                  {tabLabel(tab, t)}
                </button>
              );
            })}
          <Divider />
          <Workspace />
        </Drawer>
      </header>
    );
  }

  return (
    <header className={`tab-bar-container ${className ?? ''}`}>
      <a href={home} className="header-brand">
        <Logo type="img" />
        <span>{brand.displayName}</span>
      </a>
      <nav className="header-tabs">
        {landingTabItems.map((tab) => (
          <button key={tab.key} type="button" className={`header-tab${pathname === tab.path ? ' is-active' : ''}`} onClick={() => void click(tab)}>
            {tabLabel(tab, t)}
          </button>
        ))}
      </nav>
      {rightElement ?? (
        <div className="header-right">
          <Workspace />
          <LanguageSwitch variant="icon" />
          <UserActions />
        </div>
      )}
    </header>
  );
}

export default LandingPageHeader;
