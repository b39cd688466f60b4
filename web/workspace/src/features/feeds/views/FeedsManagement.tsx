// "/app/ai-feeds/management": choose the sources and type the interests the service screens by.
import { isRejected } from '@reduxjs/toolkit';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { useLoadStatus, userSelectors } from '../../../entities/user';
import { fetchCategoryTree, fetchInterests, fetchSubscriptions } from '../feedsSlice';
import { CreateSubscribe } from './CreateSubscribe';
import { FeedsCategoryPicker } from './FeedsCategoryPicker';
import { InterestsEditor } from './InterestsEditor';

export function FeedsManagement() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);

  // The catalogue, the interests and the subscriptions load together; the first failure of the
  // three is the page's.
  const load = useCallback(async () => {
    const answers = await Promise.all([dispatch(fetchCategoryTree()), dispatch(fetchInterests()), dispatch(fetchSubscriptions())]);
    return answers.find((answer) => isRejected(answer)) ?? answers[0];
  }, [dispatch]);
  const { status, retry } = useLoadStatus(load, { enabled: registered });

  if (!registered) return <CreateSubscribe />;
  return (
    <main className="tsr-feeds-management">
      <h1>{t('feeds.createMyFeeds')}</h1>
      <p>{t('feeds.createMyFeedsDesc')}</p>
      {/* Without its stored sources and interests the editor would save over them: a failed load
          offers Retry instead. */}
      {status === 'failed' ? (
        <LoadFailed onRetry={retry} />
      ) : (
        <>
          <FeedsCategoryPicker />
          <InterestsEditor />
        </>
      )}
    </main>
  );
}
