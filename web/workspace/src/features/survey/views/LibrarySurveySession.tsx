// The sidebar list of the user's library reviews; a click opens the review (or the search it is).
// Each row has the rename/delete menu and the header clears the whole list; the three dialogs are
// mounted here, since no other list is on the library review pages.
import { ClockCircleOutlined, FileTextOutlined, MoreOutlined, SearchOutlined, ThunderboltOutlined } from '@ant-design/icons';
import { Button, Spin, Typography } from 'antd';
import { useCallback, useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { NO_TEAM_ID } from '../../../api/services/sessions';
import { LoadFailed } from '../../../components/LoadFailed';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import { processSessionTitle } from '../../../utils/text';
import {
  fetchSessions,
  SessionDialogs,
  SessionOperatePopover,
  type SessionRecord,
  setSearchSessionId,
  type WithSession,
} from '../../../entities/session';
import { confirmSession, isUnauthorizedFailure, userSelectors } from '../../../entities/user';
import './survey.css';
import type { WithLibrarySurvey } from '../librarySurveySlice';

export interface LibrarySurveySessionProps {
  showHeader?: boolean;
  compact?: boolean;
}

function SessionIcon({ category }: { category?: string }) {
  if (category === 'survey') return <FileTextOutlined aria-hidden="true" />;
  if (category === 'quick_search') return <ThunderboltOutlined aria-hidden="true" />;
  return <SearchOutlined aria-hidden="true" />;
}

export function LibrarySurveySession(props: LibrarySurveySessionProps = {}) {
  return (
    <>
      <LibrarySurveyList {...props} />
      <SessionDialogs />
    </>
  );
}

function LibrarySurveyList({ showHeader = true, compact = false }: LibrarySurveySessionProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const { librarySurveySessions, listStatus } = useAppSelector((state: WithLibrarySurvey) => state.librarySurvey);
  const selected = useAppSelector((state: WithSession) => state.session.search_session_id);

  // A list the service turned away as unauthorized is asked for once more after a refresh of the
  // session; a refused refresh signs the user out (and the list goes with the signed-in state).
  const load = useCallback(async () => {
    const ask = () => dispatch(fetchSessions({ team_id: NO_TEAM_ID, category: ['survey'], isLibraryChat: true, page_size: 2000 }));
    const first = await ask();
    if (!fetchSessions.rejected.match(first) || !isUnauthorizedFailure(first.payload)) return;
    const check = (await dispatch(confirmSession())).payload;
    if (check === 'refreshed') await ask();
  }, [dispatch]);

  useEffect(() => {
    if (signedIn) void load();
  }, [signedIn, load]);

  const header = showHeader && (
    <div className="survey-history-header">
      <ClockCircleOutlined aria-hidden="true" /> <span>{t('search.searchHistory')}</span>
    </div>
  );

  if (signedIn && listStatus === 'error') {
    return (
      <div className="survey-history">
        {header}
        <LoadFailed className="survey-history-error" onRetry={() => void load()} />
      </div>
    );
  }
  if (signedIn && (listStatus === 'idle' || (listStatus === 'loading' && librarySurveySessions.length === 0))) {
    return (
      <div className="survey-history">
        {header}
        <Spin className="survey-history-loading" />
      </div>
    );
  }
  const list = librarySurveySessions.filter((session) => !String(session.name ?? session.title ?? '').includes('unnamedConversation'));
  if (list.length === 0) {
    return (
      <div className="survey-history">
        {header}
        <div className="survey-history-empty">{t('search.noSearches')}</div>
      </div>
    );
  }

  const open = (session: SessionRecord) => {
    if (window.getSelection?.()?.toString()) return;
    if (session.category === 'survey') {
      navigate(`/app/library/survey/${session.uuid}`);
      return;
    }
    dispatch(storedKeyActions.searchCategoryKept(session.category === 'quick_search' ? 'quick_search' : 'search'));
    dispatch(setSearchSessionId(session.uuid));
    navigate(`/app/search/${session.uuid}`);
  };

  return (
    <div className={['survey-history', compact ? 'survey-history-compact' : ''].filter(Boolean).join(' ')}>
      {showHeader && (
        <div className="survey-history-header">
          <ClockCircleOutlined aria-hidden="true" /> <span>{t('search.searchHistory')}</span>
          <Button type="link" size="small" onClick={() => getGlobalEventBus().emit(EVENT_BUS_KEY.clearAllSessions, undefined)}>
            {t('common.clearAllSession')}
          </Button>
        </div>
      )}
      <ul className="survey-history-list">
        {list.map((session) => {
          const title = processSessionTitle(session.name ?? session.title, session.category);
          return (
            <li key={session.uuid} className="survey-history-item">
              <button
                type="button"
                className={['survey-history-row', session.uuid === selected ? 'selected' : ''].filter(Boolean).join(' ')}
                aria-current={session.uuid === selected ? 'true' : undefined}
                onClick={() => open(session)}
              >
                <SessionIcon category={session.category} />
                <Typography.Text className="survey-history-title" ellipsis={{ tooltip: title }}>
                  {title}
                </Typography.Text>
              </button>
              <SessionOperatePopover item={session}>
                <Button
                  type="text"
                  size="small"
                  className="survey-history-more"
                  icon={<MoreOutlined />}
                  aria-label={t('search.sessionActions')}
                />
              </SessionOperatePopover>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export default LibrarySurveySession;
