// What every layout does for its routes: completes a returning sign-in and mirrors the location.
import { useEffect } from 'react';
import { useLocation } from 'react-router-dom';

import { setLocation } from '../../features/route/routeSlice';
import { useOidcCallback } from '../../features/user/hooks/useOidcCallback';
import { useAppDispatch } from '../../store/hooks';

export function useLayoutLocation(): void {
  useOidcCallback();
  const location = useLocation();
  const dispatch = useAppDispatch();
  useEffect(() => {
    dispatch(setLocation({ pathname: location.pathname, search: location.search, hash: location.hash, key: location.key }));
  }, [dispatch, location.pathname, location.search, location.hash, location.key]);
}
