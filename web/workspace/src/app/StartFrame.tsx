// What the window shows while the identity start runs: the frame of the screen about to show (the
// sidebar's brand beside the page in a wide window) and a loading state, so the program is there at
// once however long the service takes to answer. Nothing in it asks the service or acts on a click.
import { Skeleton, Spin } from 'antd';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';

import { DESKTOP_BRAND_ID, getCurrentBrand, getCurrentBrandConfig } from '@tessarka/common/brand';
import { useNarrow } from '@tessarka/common/narrow';
import { Logo } from '../shell/brand/Logo';
import { SIDER_COLLAPSED_WIDTH, SIDER_WIDTH } from '../shell/sidebar/WebSideBar';
import { initialCollapsed } from '../shell/sidebar/useSidebarCollapse';
import { isSideBarLayoutPath } from './routes';
import './layouts/layouts.css';
import './startFrame.css';

export function StartFrame({ pathname = window.location.pathname }: { pathname?: string }) {
  const { t } = useTranslation();
  const narrow = useNarrow();
  const desktopBrand = getCurrentBrand() === DESKTOP_BRAND_ID;
  const sidebar = !narrow && isSideBarLayoutPath(pathname);
  const collapsed = sidebar && initialCollapsed();
  // In the desktop the line goes to the runtime log with its time, so a slow start can be told apart
  // into the page's own start and the service's answer.
  useEffect(() => console.log('Start frame shown'), []);
  return (
    <div className={`tsr-start-frame${desktopBrand ? ' corvane-search-theme' : ''}`} data-start-frame="">
      <div className={`layout-background${desktopBrand ? ' theme-corvane' : ''}`} />
      <div className="main-layout">
        <div className="main-layout-content">
          {sidebar && (
            <aside
              className="tsr-start-frame__sidebar"
              style={{ width: collapsed ? SIDER_COLLAPSED_WIDTH : SIDER_WIDTH }}
              aria-hidden="true"
            >
              <div className={`sidebar-logo${collapsed ? ' collapsed' : ''}`}>
                {collapsed ? (
                  <Logo size="small" />
                ) : (
                  <span className="sidebar-logo__link">
                    <Logo />
                    <span style={{ fontSize: 20 }}>{getCurrentBrandConfig().displayName}</span>
                  </span>
                )}
              </div>
              {!collapsed && <Skeleton active title={false} paragraph={{ rows: 3, width: ['70%', '55%', '62%'] }} />}
            </aside>
          )}
          <div className="main-layout-outlet tsr-start-frame__page" role="status" aria-busy="true" aria-label={t('common.loading')}>
            <Spin size="large" />
          </div>
        </div>
      </div>
    </div>
  );
}
