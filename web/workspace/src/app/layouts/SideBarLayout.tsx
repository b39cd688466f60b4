// The frame of the "/app" pages: the sidebar beside the page, or in a narrow window the header and
// the recent-sessions drawer.
import { message } from 'antd';
import { lazy, Suspense, useEffect, useRef, useState } from 'react';
import { Outlet, useLocation } from 'react-router-dom';

import { useNetworkErrorHandler } from '../../components/useNetworkErrorHandler';
import { DESKTOP_BRAND_ID, getCurrentBrand } from '@tessarka/common/brand';
import { setLocation } from '../../features/route/routeSlice';
import { useOidcCallback } from '../hooks/useOidcCallback';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { Header } from '../../shell/header/Header';
import { SideBar } from '../../shell/sidebar/SideBar';
import { ChatHistoryLoader } from '../../shell/sidebar/useChatHistory';
import { isNarrowWidth } from '@tessarka/common/narrow';
import { OPEN_NARROW_RECENT_EVENT } from '../../components/openRecentDrawer';
import { usePageKeyScrolling } from './pageKeys';
import './layouts.css';
import type { WithFeeds } from '../../features/feeds/feedsSlice';

// The narrow layout's drawer of recent sessions (with its virtual list) loads only in that layout.
const NarrowRecentDrawer = lazy(() => import('./NarrowRecentDrawer').then((m) => ({ default: m.NarrowRecentDrawer })));

export const CORVANE_SEARCH_THEME_CLASS = 'corvane-search-theme';

/** Dispatches the route slice's location on every change (all three layouts do). */
export function useLocationSync() {
  const location = useLocation();
  const dispatch = useAppDispatch();
  useEffect(() => {
    dispatch(setLocation({ pathname: location.pathname, search: location.search, hash: location.hash, state: location.state, key: location.key }));
  }, [location, dispatch]);
  return location;
}

export function SideBarLayout() {
  const [messageApi, messageHolder] = message.useMessage();
  // Every screen under the layout gets the request client's notices from this holder.
  useNetworkErrorHandler(messageApi);
  const { pathname } = useLocationSync();
  const [narrow, setNarrow] = useState(() => isNarrowWidth(window.innerWidth));
  const [drawerOpen, setDrawerOpen] = useState(false);
  const feedsFilters = useAppSelector((state: WithFeeds) => state.feeds.filters);
  const desktopBrand = getCurrentBrand() === DESKTOP_BRAND_ID;
  const frame = useRef<HTMLDivElement>(null);
  const outlet = useRef<HTMLDivElement>(null);
  usePageKeyScrolling(frame, outlet);

  useOidcCallback();

  useEffect(() => {
    const onResize = () => setNarrow(isNarrowWidth(window.innerWidth));
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);

  useEffect(() => {
    if (!desktopBrand) return;
    document.body.classList.add(CORVANE_SEARCH_THEME_CLASS);
    return () => document.body.classList.remove(CORVANE_SEARCH_THEME_CLASS);
  }, [desktopBrand]);

  useEffect(() => {
    const open = () => setDrawerOpen(true);
    window.addEventListener(OPEN_NARROW_RECENT_EVENT, open);
    return () => window.removeEventListener(OPEN_NARROW_RECENT_EVENT, open);
  }, []);

  useEffect(() => setDrawerOpen(false), [pathname, feedsFilters]);

  // Another page starts at its top, not where the last one was scrolled to.
  useEffect(() => {
    if (outlet.current) outlet.current.scrollTop = 0;
  }, [pathname]);

  return (
    <>
      {messageHolder}
      {/* The open search session's history, in both widths (the narrow frame has no sidebar). */}
      <ChatHistoryLoader />
      <div className={`layout-background${desktopBrand ? ' theme-corvane' : ''}`} />
      <div className="main-layout" ref={frame}>
        <div className="main-layout-content">
          {!narrow ? <SideBar /> : !pathname.startsWith('/app/library') && <Header />}
          {/* The page's scrolling pane; focusable from code only, for the keys that scroll it. */}
          <div className="main-layout-outlet" ref={outlet} tabIndex={-1}>
            <Outlet />
          </div>
        </div>
      </div>
      {narrow && (
        <Suspense fallback={null}>
          <NarrowRecentDrawer open={drawerOpen} onClose={() => setDrawerOpen(false)} />
        </Suspense>
      )}
    </>
  );
}

export default SideBarLayout;
