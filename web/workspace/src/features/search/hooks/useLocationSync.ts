// Keeps the store's copy of the router location current, for selectors that read it.
import { useEffect } from 'react';
import { useLocation } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import { setLocation } from '../../route';

export function useLocationSync(): void {
  const dispatch = useAppDispatch();
  const { pathname, search, hash, key } = useLocation();
  useEffect(() => {
    dispatch(setLocation({ pathname, search, hash, key }));
  }, [dispatch, pathname, search, hash, key]);
}
