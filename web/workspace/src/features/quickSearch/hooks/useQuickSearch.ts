// Asks for the first page of a quick-search session once its id and title are known. A first page
// that failed is told apart from one still loading, and can be asked for again.
import { useCallback, useEffect, useRef, useState } from 'react';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { sessionSelectors } from '../../../entities/session';
import { search, type QuickSearchRequest } from '../quickSearchSlice';

export function useQuickSearch() {
  const dispatch = useAppDispatch();
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const title = useAppSelector(sessionSelectors.sessionTitle);
  const asked = useRef<string | null>(null);
  // The session and title whose first page failed (null while none did).
  const [failedKey, setFailedKey] = useState<string | null>(null);

  const runQuickSearch = useCallback((request: QuickSearchRequest) => dispatch(search(request)), [dispatch]);

  const askFirstPage = useCallback(
    (id: string, query: string) => {
      const key = `${id}\n${query}`;
      setFailedKey(null);
      void runQuickSearch({ session_id: id, query, page: 1, page_size: 20 }).then((result) => {
        if (search.rejected.match(result) && asked.current === key) setFailedKey(key);
      });
    },
    [runQuickSearch],
  );

  useEffect(() => {
    if (!sessionId || !title) return;
    const key = `${sessionId}\n${title}`;
    if (asked.current === key) return;
    asked.current = key;
    askFirstPage(sessionId, title);
  }, [askFirstPage, sessionId, title]);

  const firstPageFailed = !!sessionId && !!title && failedKey === `${sessionId}\n${title}`;
  const retryFirstPage = useCallback(() => {
    if (sessionId && title) askFirstPage(sessionId, title);
  }, [askFirstPage, sessionId, title]);

  return { runQuickSearch, firstPageFailed, retryFirstPage };
}
