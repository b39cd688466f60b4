// The sidebar's list of earlier search and review sessions, with rename, delete and clear-all.
import { ClockCircleOutlined, DeleteOutlined, FileSearchOutlined, MoreOutlined, ReadOutlined, ThunderboltOutlined } from '@ant-design/icons';
import { Button, Collapse, Skeleton, Tooltip } from 'antd';
import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { NO_TEAM_ID } from '../../api/services/sessions';
import { LoadFailed } from '../../components/LoadFailed';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../store/hooks';
import { quickSearchActions } from '../../entities/quickSearch';
import { useLoadStatus, userSelectors } from '../../entities/user';
import {
  displayTitle,
  fetchSessions,
  SEARCH_LIST_CATEGORIES,
  SessionDialogs,
  sessionActions,
  SessionOperatePopover,
  type SessionRecord,
  type WithSession,
} from '../../entities/session';
import './sessionList.css';

export interface SearchSessionProps {
  showHeader?: boolean;
  compact?: boolean;
}

const isQuick = (category: unknown) => category === 'quick_search' || category === 'fusion_search';

function CategoryIcon({ category }: { category: unknown }) {
  if (isQuick(category)) return <ThunderboltOutlined />;
  if (category === 'survey') return <ReadOutlined />;
  return <FileSearchOutlined />;
}

/** Rows the list shows: sessions titled "unnamedConversation" are left out. */
export const listedSessions = (sessions: SessionRecord[] | null | undefined): SessionRecord[] =>
  (sessions ?? []).filter((s) => !String(s.title ?? '').includes('unnamedConversation'));

// A row's title on one line, cut with an ellipsis; the whole title shows in a tooltip on hover,
// only when it is cut.
function RowTitle({ title }: { title: string }) {
  const ref = useRef<HTMLSpanElement>(null);
  const [cut, setCut] = useState(false);
  const measure = () => {
    const element = ref.current;
    setCut(!!element && element.scrollWidth > element.clientWidth);
  };
  return (
    <Tooltip title={title} open={cut ? undefined : false}>
      <span ref={ref} className="tsr-session-row__title" onMouseEnter={measure}>
        {title}
      </span>
    </Tooltip>
  );
}

const hasTextSelection = () => {
  const selection = typeof window === 'undefined' ? null : window.getSelection();
  return !!selection && selection.toString().length > 0;
};

export function SearchSession(props: SearchSessionProps = {}) {
  // The dialogs stay mounted at one place whatever the list shows, so a dialog that is confirming
  // survives the list reloading under it.
  return (
    <>
      <SessionList {...props} />
      <SessionDialogs />
    </>
  );
}

function SessionList({ showHeader = true, compact = false }: SearchSessionProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const signedIn = useAppSelector(userSelectors.isLogin);
  const { searchSessions, searchStatus, search_session_id: openId } = useAppSelector((state: WithSession) => state.session);

  // Loads again whenever the sign-in kind changes.
  const load = useCallback(
    () => dispatch(fetchSessions({ team_id: NO_TEAM_ID, category: SEARCH_LIST_CATEGORIES, page_size: 2000 })),
    [dispatch],
  );
  const { status, retry } = useLoadStatus(load, { enabled: signedIn, reloadOn: registered });

  const sessions = listedSessions(searchSessions);

  const openSession = (session: SessionRecord) => {
    if (hasTextSelection()) return;
    if (session.category === 'survey') {
      navigate(`/app/survey/${session.uuid}`);
      return;
    }
    dispatch(quickSearchActions.setSearchCategory(isQuick(session.category) ? 'quick_search' : 'search'));
    dispatch(sessionActions.setSearchSessionId(session.uuid));
    navigate(`/app/search/${session.uuid}`);
  };

  // A failed load (this one, or a reload after clearing) is never shown as an empty history.
  if (signedIn && (status === 'failed' || (status === 'loaded' && searchStatus === 'error'))) {
    return <LoadFailed className="tsr-session-list__failed" onRetry={retry} />;
  }
  if (signedIn && sessions.length === 0 && (status === 'loading' || searchStatus === 'loading')) {
    return (
      <div className="tsr-session-list tsr-session-list--loading" aria-busy="true">
        <Skeleton active title={false} paragraph={{ rows: 3 }} />
      </div>
    );
  }

  const header = (
    <span className="tsr-session-list__header">
      <ClockCircleOutlined /> {t('search.searchHistory')}
    </span>
  );

  if (sessions.length === 0) {
    return (
      <div className="tsr-session-list tsr-session-list--empty">
        {showHeader && header}
        <p className="tsr-empty">{t('search.noSearches')}</p>
      </div>
    );
  }

  const rows = (
    <ul className={`tsr-session-list__rows${compact ? ' tsr-session-list__rows--compact' : ''}`}>
      {sessions.map((session) => {
        const title = displayTitle(session, t('search.unnamedSearch'));
        const active = session.uuid === openId;
        return (
          <li
            key={session.uuid}
            className={`tsr-session-row${active ? ' tsr-session-row--active' : ''}`}
            data-session={session.uuid}
            aria-current={active ? 'true' : undefined}
            onClick={() => openSession(session)}
          >
            <CategoryIcon category={session.category} />
            <RowTitle title={title} />
            <span onClick={(event) => event.stopPropagation()}>
              <SessionOperatePopover item={session}>
                <Button type="text" size="small" icon={<MoreOutlined />} aria-label={t('search.sessionActions')} />
              </SessionOperatePopover>
            </span>
          </li>
        );
      })}
    </ul>
  );

  const clearAll = (
    <Tooltip title={t('common.clearAllSession')}>
      <Button
        type="text"
        size="small"
        icon={<DeleteOutlined />}
        aria-label={t('common.clearAllSession')}
        onClick={(event) => {
          event.stopPropagation();
          getGlobalEventBus().emit(EVENT_BUS_KEY.clearAllSessions);
        }}
      />
    </Tooltip>
  );

  return (
    <div className="tsr-session-list">
      {showHeader ? (
        <Collapse
          ghost
          defaultActiveKey={['recent']}
          items={[{ key: 'recent', label: header, extra: clearAll, children: rows }]}
        />
      ) : (
        rows
      )}
    </div>
  );
}

export default SearchSession;
