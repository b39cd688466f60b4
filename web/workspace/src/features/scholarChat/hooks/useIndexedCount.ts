// How many papers the signed-in user's library has indexed, fetched once per mount when a
// registered user is signed in. A fetch that fails (or answers no number) leaves the count unknown:
// the box then shows no number and no empty-library tip, since a failure says nothing about the
// library's size.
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
  const [failed, setFailed] = useState(false);
  const fetched = useRef(false);

  useEffect(() => {
    if (!registered || fetched.current) return;
    fetched.current = true;
    setLoading(true);
    dispatch(getIndexCount())
      .unwrap()
      .then((answer) => {
        const count = Number(answer?.indexed_count);
        if (answer?.indexed_count === null || answer?.indexed_count === undefined || !Number.isFinite(count)) setFailed(true);
        else setCounts(count);
      })
      .catch(() => setFailed(true))
      .finally(() => setLoading(false));
  }, [dispatch, registered]);

  return { counts, loading, failed };
}
