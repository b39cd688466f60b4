// The sidebar's feeds list: a header with the management entry and the subscribed sources.
import { SettingOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { useAppSelector } from '../../../store/hooks';
import { signInLogto } from '../../user/signIn';
import { userSelectors } from '../../user/userSlice';
import { feedsSelectors } from '../feedsSelectors';
import { SourceGroup } from './SourceGroup';

export function FeedSession() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const sourceMap = useAppSelector(feedsSelectors.sourceMap);
  const empty = (!sourceMap && !registered) || (Array.isArray(sourceMap) && sourceMap.length === 0);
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
      {empty ? <p className="tsr-feed-session-empty">{t('feeds.noData')}</p> : <SourceGroup />}
    </nav>
  );
}
