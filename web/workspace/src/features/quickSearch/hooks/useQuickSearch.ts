// Asks for the first page of a quick-search session once its id and title are known.
import { useCallback, useEffect, useRef } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { sessionSelectors } from '../../session/sessionSelectors';
import { search, type QuickSearchRequest } from '../quickSearchSlice';

export function useQuickSearch() {
  const dispatch = useAppDispatch();
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const title = useAppSelector(sessionSelectors.sessionTitle);
  const asked = useRef<string | null>(null);

  const runQuickSearch = useCallback((request: QuickSearchRequest) => dispatch(search(request)), [dispatch]);

  useEffect(() => {
    if (!sessionId || !title) return;
    const key = `${sessionId}\n${title}`;
    if (asked.current === key) return;
    asked.current = key;
    void runQuickSearch({ session_id: sessionId, query: title, page: 1, page_size: 20 });
  }, [runQuickSearch, sessionId, title]);

  return { runQuickSearch };
}
