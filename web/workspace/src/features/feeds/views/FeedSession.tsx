// The sidebar's feeds list: a header with the management entry and the subscribed sources, loaded
// when the list appears (the feeds routes) for a registered user.
import { SettingOutlined } from '@ant-design/icons';
import { Button, Spin } from 'antd';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { fetchFeedUserRss } from '../feedsSlice';
import { signInLogto } from '../../user/signIn';
import { userSelectors } from '../../user/userSlice';
import { feedsSelectors } from '../feedsSelectors';
import { SourceGroup } from './SourceGroup';

export function FeedSession() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const dispatch = useAppDispatch();
  const sourceMap = useAppSelector(feedsSelectors.sourceMap);
  const [load, setLoad] = useState<'idle' | 'loading' | 'failed'>('idle');

  const fetchSources = useCallback(async () => {
    setLoad('loading');
    const result = await dispatch(fetchFeedUserRss());
    setLoad(fetchFeedUserRss.fulfilled.match(result) ? 'idle' : 'failed');
  }, [dispatch]);

  useEffect(() => {
    if (registered) void fetchSources();
  }, [registered, fetchSources]);

  const empty = (!sourceMap && !registered) || (Array.isArray(sourceMap) && sourceMap.length === 0);
  let body = empty ? <p className="tsr-feed-session-empty">{t('feeds.noData')}</p> : <SourceGroup />;
  if (registered && !sourceMap && load === 'loading') body = <Spin size="small" aria-busy="true" />;
  if (registered && !sourceMap && load === 'failed')
    body = (
      <div className="tsr-feed-session-failed" role="alert">
        <span>{t('errors.loadFailed')}</span>
        <Button size="small" onClick={() => void fetchSources()}>
          {t('feeds.retry')}
        </Button>
      </div>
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
