// The narrow window's drawer: brand, create button, quick links and the recent sessions.
import { ClockCircleOutlined, PlusOutlined } from '@ant-design/icons';
import { Button, Divider, Drawer, Empty, Spin } from 'antd';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';

import { NO_TEAM_ID } from '../../api/services/sessions';
import { LoadFailed } from '../../components/LoadFailed';
import { Popover } from '../../components/Popover';
import { isNavItemEnabled } from '@tessarka/common/brand';
import { useNarrow } from '@tessarka/common/narrow';
import { FeedSession } from '../../features/feeds/views/FeedSession';
import {
  clearChatSessionId,
  fetchSessions,
  setChatSessionId,
  setSearchSessionId,
  type WithSession,
} from '../../entities/session';
import { AuthButtons, useLoadStatus, userSelectors } from '../../entities/user';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { Logo } from '../../shell/brand/Logo';
import { UserMenu } from '../../shell/header/UserMenu';
import { AvatarImage } from '../../shell/profile/AvatarImage';
import { RecentSessionList, listedSessions, type RecentSession } from './RecentSessionList';
import { APP_ROUTE_LIBRARY, APP_ROUTE_SCHOLAR_QA, APP_ROUTE_SEARCH, resolveCreateNavigationTarget } from './resolveCreateNavigationTarget';

/** The recent-sessions drawer: 260 px, or 82 % of a narrower window. */
export const drawerWidthFor = (innerWidth: number): number => Math.min(260, Math.floor((82 * innerWidth) / 100));

export const SEARCH_LIST_CATEGORY = ['search', 'quick_search', 'onboarding', 'survey'];
export const CHAT_LIST_CATEGORY = ['chat'];

const trimSlash = (path: string) => (path.length > 1 && path.endsWith('/') ? path.slice(0, -1) : path);
export const isFeedsPath = (pathname: string) => ['/app/ai-feeds', '/app/ai-feeds/management'].includes(trimSlash(pathname));
export const isChatPath = (pathname: string) => pathname.startsWith('/app/chat') || pathname.startsWith('/app/scholar-qa');

function useInnerWidth() {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const onResize = () => setWidth(window.innerWidth);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return width;
}

function NarrowDrawerBottom({ onDone }: { onDone: () => void }) {
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const name = useAppSelector(userSelectors.userName);
  const avatar = useAppSelector(userSelectors.userAvatar);
  const narrow = useNarrow();
  const [open, setOpen] = useState(false);
  if (!registered) return <AuthButtons />;
  return (
    <div className="mobile-drawer-bottom" style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
      <Popover
        open={open}
        onOpenChange={setOpen}
        trigger="click"
        placement="topLeft"
        arrow={false}
        getPopupContainer={(node) => node.parentElement ?? document.body}
        content={
          <UserMenu
            showLanguageSwitch={narrow}
            alwaysShowLanguageSwitch
            onMenuClick={() => {
              setOpen(false);
              onDone();
            }}
          />
        }
      >
        <button type="button" className="avatar-trigger" aria-label={name || 'User'}>
          <AvatarImage src={avatar} style={{ width: 32, height: 32, cursor: 'pointer' }} />
        </button>
      </Popover>
      <span>{name}</span>
    </div>
  );
}

export function NarrowRecentDrawer({ open, onClose }: { open: boolean; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const dispatch = useAppDispatch();
  const width = useInnerWidth();
  const isLogin = useAppSelector(userSelectors.isLogin);
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const session = useAppSelector((state: WithSession) => state.session);
  const chatPage = isChatPath(pathname);
  const lang = i18n.language === 'zh' ? 'zh' : 'en';

  // Loaded each time the drawer opens; a failed load shows its message with Retry, never the
  // empty-history text.
  const load = useCallback(
    () =>
      chatPage && registered
        ? dispatch(fetchSessions({ team_id: NO_TEAM_ID, category: CHAT_LIST_CATEGORY, isLibraryChat: true }))
        : dispatch(fetchSessions({ team_id: NO_TEAM_ID, category: SEARCH_LIST_CATEGORY })),
    [registered, chatPage, dispatch],
  );
  const { status: loadStatus, retry } = useLoadStatus(load, { enabled: open && isLogin });

  const status = chatPage ? session.chatStatus : session.searchStatus;
  const sessions = ((chatPage ? session.chatSession : session.searchSessions) ?? []) as RecentSession[];
  const currentId = chatPage ? session.chat_session_id : session.search_session_id;
  const rows = listedSessions(sessions);

  const onSelect = useCallback(
    (uuid: string) => {
      dispatch(chatPage ? setChatSessionId(uuid) : setSearchSessionId(uuid));
      const base = pathname.startsWith('/app/chat') ? '/app/chat' : pathname.startsWith('/app/scholar-qa') ? APP_ROUTE_SCHOLAR_QA : APP_ROUTE_SEARCH;
      navigate(`${base}/${uuid}`);
      onClose();
    },
    [chatPage, pathname, navigate, dispatch, onClose],
  );

  const onCreate = () => {
    const target = resolveCreateNavigationTarget({
      isAppChat: pathname.startsWith('/app/chat'),
      isScholarQA: pathname.startsWith('/app/scholar-qa'),
      isSearch: pathname.includes('/app/search'),
      isLibrary: pathname.startsWith('/app/library'),
      isSearchEnabled: isNavItemEnabled('search'),
      isLibraryEnabled: isNavItemEnabled('library'),
      isScholarQAEnabled: isNavItemEnabled('scholarQA'),
    });
    if (target === APP_ROUTE_SCHOLAR_QA) {
      dispatch(clearChatSessionId());
      navigate(target);
    } else if (target === APP_ROUTE_SEARCH) {
      dispatch(setSearchSessionId(null));
      navigate(target);
    } else if (target === APP_ROUTE_LIBRARY) {
      navigate(target);
    }
    onClose();
  };

  const links = [
    { nav: 'search', label: t('common.navigation.search'), active: '/app/search', to: APP_ROUTE_SEARCH },
    { nav: 'scholarQA', label: 'Agent', active: '/app/chat', to: APP_ROUTE_SCHOLAR_QA },
    { nav: 'library', label: t('common.navigation.knowledge'), active: '/app/library', to: APP_ROUTE_LIBRARY },
  ].filter((link) => isNavItemEnabled(link.nav));

  return (
    <Drawer
      open={open}
      onClose={onClose}
      placement="left"
      width={drawerWidthFor(width)}
      closable={false}
      maskClosable
      rootClassName="mobile-recent-drawer"
      styles={{ body: { display: 'flex', flexDirection: 'column', gap: 8, padding: 12 } }}
    >
      <div className="mobile-drawer-logo">
        <Logo type="img" size={30} onClick={() => window.location.assign(`/${lang}`)} />
      </div>
      {!pathname.startsWith('/app/ai-feeds') && (
        <Button autoInsertSpace={false} block icon={<PlusOutlined />} disabled={!isLogin} onClick={onCreate}>
          {t('common.create')}
          {pathname.startsWith('/app/chat') ? t('common.navigation.chat') : t('common.navigation.search')}
        </Button>
      )}
      <nav>
        {links.map((link) => (
          <button
            key={link.nav}
            type="button"
            className={`mobile-drawer-link${pathname.startsWith(link.active) ? ' is-active' : ''}`}
            onClick={() => {
              navigate(link.to);
              onClose();
            }}
          >
            {link.label}
          </button>
        ))}
      </nav>
      <Divider style={{ margin: '4px 0' }} />
      {isFeedsPath(pathname) ? (
        registered && <FeedSession />
      ) : (
        <section className="mobile-drawer-recent" style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0 }}>
          <div className="mobile-drawer-recent__head">
            <ClockCircleOutlined /> {chatPage ? t('chat.chatHistory') : t('search.searchHistory')}
          </div>
          {loadStatus === 'failed' ? (
            <LoadFailed onRetry={retry} />
          ) : status === 'loading' || loadStatus === 'loading' ? (
            <div style={{ textAlign: 'center', padding: 16 }}>
              <Spin />
            </div>
          ) : sessions.length === 0 ? (
            <Empty image={Empty.PRESENTED_IMAGE_SIMPLE} description={chatPage ? t('chat.noChatHistory') : t('search.noSearches')} />
          ) : (
            <RecentSessionList sessions={rows} currentId={currentId} chatPage={chatPage} onSelect={onSelect} />
          )}
        </section>
      )}
      <NarrowDrawerBottom onDone={onClose} />
    </Drawer>
  );
}
