// "/app/ai-feeds/management": choose the sources and type the interests the service screens by.
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { userSelectors } from '../../user/userSlice';
import { fetchCategoryTree, fetchInterests, fetchSubscriptions } from '../feedsSlice';
import { CreateSubscribe } from './CreateSubscribe';
import { FeedsCategoryPicker } from './FeedsCategoryPicker';
import { InterestsEditor } from './InterestsEditor';

export function FeedsManagement() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);

  useEffect(() => {
    if (!registered) return;
    void dispatch(fetchCategoryTree());
    void dispatch(fetchInterests());
    void dispatch(fetchSubscriptions());
  }, [dispatch, registered]);

  if (!registered) return <CreateSubscribe />;
  return (
    <main className="tsr-feeds-management">
      <h1>{t('feeds.createMyFeeds')}</h1>
      <p>{t('feeds.createMyFeedsDesc')}</p>
      <FeedsCategoryPicker />
      <InterestsEditor />
    </main>
  );
}
