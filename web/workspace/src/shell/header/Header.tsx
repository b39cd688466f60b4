// The workspace header: brand, tabs, language switch and user area; in a narrow window the menu
// button of the recent-sessions drawer and, on search pages, the search tools.
import { EllipsisOutlined, MenuOutlined } from '@ant-design/icons';
import { lazy, Suspense, useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useParams } from 'react-router-dom';

import { getCurrentBrandConfig } from '@tessarka/common/brand';
import { Logo } from '../brand/Logo';
import { useNarrow } from '@tessarka/common/narrow';
import { openAgentTab } from '../sidebar/openAgentTab';
import { LanguageSwitch } from './LanguageSwitch';
import { UserActions } from './UserActions';
import { langPrefix, tabItems, tabLabel, titleForPath, type HeaderTab } from './headerTabs';
import './header.css';

// The narrow window's search tools (their drawer and the issue-report dialog) load only in that layout.
const SearchToolH5 = lazy(() => import('./SearchToolH5').then((m) => ({ default: m.SearchToolH5 })));

export function openHeaderTab(tab: HeaderTab, language: string) {
  if (tab.key === 'kestrin') return openAgentTab(tab.path);
  if (tab.key === 'feeds-landing' || tab.key === 'scholarSearch') window.location.assign(`${langPrefix(language)}${tab.path}`);
  else window.location.assign(tab.path);
  return Promise.resolve();
}

export function Header({ className, children }: { className?: string; children?: ReactNode }) {
  const { t, i18n } = useTranslation();
  const { pathname } = useLocation();
  const { uuid } = useParams();
  const narrow = useNarrow();
  const [toolsOpen, setToolsOpen] = useState(false);
  const brand = getCurrentBrandConfig();

  useEffect(() => {
    const title = titleForPath(tabItems, pathname, t);
    if (title) document.title = title;
  }, [pathname, t, i18n.language]);

  const classes = ['tab-bar-container', className, narrow && 'is-narrow'];
  if (pathname.startsWith('/app/search') && uuid) classes.push('white-bg');
  if (pathname.startsWith('/app/ai-feeds')) classes.push('feeds');

  return (
    <header className={classes.filter(Boolean).join(' ')}>
      <div className="header-left" style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        {narrow && (
          <button
            type="button"
            className="header-icon-button"
            aria-label={t('search.searchHistory')}
            onClick={() => window.dispatchEvent(new CustomEvent('open-mobile-recent'))}
          >
            <MenuOutlined />
          </button>
        )}
        <a href={langPrefix(i18n.language)} className="header-brand">
          {!narrow && <Logo />}
          <span>{brand.displayName}</span>
        </a>
      </div>
      {!narrow && (
        <nav className="header-tabs">
          {tabItems.map((tab) => (
            <button
              key={tab.key}
              type="button"
              className={`header-tab${pathname === tab.path ? ' is-active' : ''}`}
              aria-current={pathname === tab.path ? 'page' : undefined}
              onClick={() => void openHeaderTab(tab, i18n.language)}
            >
              {tabLabel(tab, t)}
            </button>
          ))}
        </nav>
      )}
      <div className="header-right">
        {narrow ? (
          <>
            {pathname.startsWith('/app/search') && (
              <button type="button" className="header-icon-button" aria-label={t('common.navigation.more')} onClick={() => setToolsOpen(true)}>
                <EllipsisOutlined />
              </button>
            )}
            {pathname.startsWith('/scholar-search') && <UserActions />}
          </>
        ) : (
          <>
            <LanguageSwitch variant="icon" />
            <UserActions />
          </>
        )}
        {children}
      </div>
      {narrow && (
        <Suspense fallback={null}>
          <SearchToolH5 open={toolsOpen} onClose={() => setToolsOpen(false)} />
        </Suspense>
      )}
    </header>
  );
}

export default Header;
