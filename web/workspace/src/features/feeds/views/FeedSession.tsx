// The sidebar's feeds list: a header with the management entry and the subscribed sources, loaded
// when the list appears (the feeds routes) for a registered user.
import { SettingOutlined } from '@ant-design/icons';
import { Button, Spin } from 'antd';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { signInLogto, useLoadStatus, userSelectors } from '../../../entities/user';
import { fetchFeedUserRss } from '../feedsSlice';
import { feedsSelectors } from '../feedsSelectors';
import { SourceGroup } from './SourceGroup';

export function FeedSession() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const dispatch = useAppDispatch();
  const sourceMap = useAppSelector(feedsSelectors.sourceMap);
  const fetchSources = useCallback(() => dispatch(fetchFeedUserRss()), [dispatch]);
  const { status, retry } = useLoadStatus(fetchSources, { enabled: registered });

  const empty = (!sourceMap && !registered) || (Array.isArray(sourceMap) && sourceMap.length === 0);
  let body = empty ? <p className="tsr-feed-session-empty">{t('feeds.noData')}</p> : <SourceGroup />;
  // A failed load is never the "No Data" of an empty list; while loading the spinner alone speaks.
  if (registered && !sourceMap && status === 'loading') body = <Spin size="small" aria-busy="true" />;
  if (registered && status === 'failed')
    body = (
      <>
        <LoadFailed className="tsr-feed-session-failed" onRetry={retry} />
        {!empty && sourceMap && <SourceGroup />}
      </>
    );
  return (
    <nav className="tsr-feed-session">
      <header>
        <span>{t('feeds.list')}</span>
        <Button
          type="text"
          icon={<SettingOutlined />}
          aria-label={t('feeds.manageFeeds')}
          onClick={() => (registered ? navigate('/app/ai-feeds/management') : signInLogto())}
        />
      </header>
      {body}
    </nav>
  );
}
