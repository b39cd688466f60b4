import { useCallback } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { useLoadStatus } from '../../user';
import { collectionSelectors, getCollectionTreeList } from '../collectionSlice';

/**
 * The user's collections, loaded when first asked for and again for another account; `reload`
 * fetches them again, `status` tells loading, loaded and failed apart and `retry` loads once more.
 */
export function useCollections(accountId: string | null) {
  const dispatch = useAppDispatch();
  const collections = useAppSelector(collectionSelectors.getCollections);
  const reload = useCallback(() => dispatch(getCollectionTreeList()), [dispatch]);
  // A load per account: another account's id makes a new load.
  const { status, retry } = useLoadStatus(reload, { enabled: !!accountId, reloadOn: accountId });
  return { collections, reload, status, retry };
}
