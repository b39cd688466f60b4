// How many papers the signed-in user's library has indexed, fetched once per mount when a
// registered user is signed in; 0 when the fetch fails.
import { useEffect, useRef, useState } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { getIndexCount } from '../../../entities/localLibrary';
import { userSelectors } from '../../../entities/user';

/**
 * `loadingBeforeFetch`: whether the count reads as loading before its fetch starts (the question
 * page keeps its library tip hidden until a count is known).
 */
export function useIndexedCount(loadingBeforeFetch: boolean) {
  const dispatch = useAppDispatch();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const [counts, setCounts] = useState(0);
  const [loading, setLoading] = useState(loadingBeforeFetch);
  const fetched = useRef(false);

  useEffect(() => {
    if (!registered || fetched.current) return;
    fetched.current = true;
    setLoading(true);
    dispatch(getIndexCount())
      .unwrap()
      .then((answer) => setCounts(Number(answer?.indexed_count) || 0))
      .catch(() => setCounts(0))
      .finally(() => setLoading(false));
  }, [dispatch, registered]);

  return { counts, loading };
}
