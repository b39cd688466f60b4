// Whether the signed-in user's library is known to be empty: it has no indexed paper to answer
// from. Asked once per mount while `enabled`; unknown (false) until the count arrives, and when
// the count cannot be had, so a failed request never claims an empty library.
import { useEffect, useState } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { getIndexCount } from '../../../entities/localLibrary';
import { userSelectors } from '../../../entities/user';

export function useLibraryEmpty(enabled: boolean): boolean {
  const dispatch = useAppDispatch();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const [empty, setEmpty] = useState(false);

  useEffect(() => {
    if (!enabled || !registered) {
      setEmpty(false);
      return;
    }
    let alive = true;
    dispatch(getIndexCount())
      .unwrap()
      .then((answer) => alive && setEmpty(Number(answer?.indexed_count) === 0))
      .catch(() => alive && setEmpty(false));
    return () => {
      alive = false;
    };
  }, [dispatch, enabled, registered]);

  return empty;
}
