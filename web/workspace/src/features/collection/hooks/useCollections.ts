import { useCallback, useEffect } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { collectionSelectors, getCollectionTreeList } from '../collectionSlice';

/** The user's collections, loaded once when first asked for; `reload` fetches them again. */
export function useCollections(accountId: string | null) {
  const dispatch = useAppDispatch();
  const collections = useAppSelector(collectionSelectors.getCollections);
  const reload = useCallback(() => dispatch(getCollectionTreeList()), [dispatch]);
  useEffect(() => {
    if (accountId) void reload();
  }, [accountId, reload]);
  return { collections, reload };
}
