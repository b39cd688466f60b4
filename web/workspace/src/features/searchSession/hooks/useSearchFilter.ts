// Result filters belong to one session page: they are cleared whenever the path changes.
import { useEffect } from 'react';
import { useLocation } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import { chatActions } from '../../../entities/chat';

export function useSearchFilter(): void {
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  useEffect(() => {
    dispatch(chatActions.clearFilters());
  }, [dispatch, pathname]);
}
