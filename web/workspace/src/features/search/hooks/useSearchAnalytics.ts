// Analytics of the search boxes.
import { useCallback, useRef } from 'react';
import { useStore } from 'react-redux';

import { STORAGE_KEYS, StorageTTL } from '@tessarka/common/storage';
import { chatSelectors, type ChatReads } from '../../../entities/chat';
import { captureEvent } from '../analytics';

const searchType = () => (StorageTTL.get<string>(STORAGE_KEYS.SEARCH_CATEGORY) === 'search' ? 'Deep' : 'Quick');

export interface SearchStartedRecord {
  term: string;
  trigger: string;
  pathname?: string;
  sessionId?: string;
  isLoggedIn?: boolean;
}

export function useSearchAnalytics() {
  const store = useStore<ChatReads>();
  const lastTerm = useRef<string | null>(null);

  const captureInputStarted = useCallback((isLoggedIn: boolean, pathname?: string) => {
    captureEvent('search_input_started', {
      is_logged_in: isLoggedIn,
      type: searchType(),
      pathname: pathname ?? window.location.pathname,
    });
  }, []);

  const captureInputCompleted = useCallback((text: string, isLoggedIn: boolean) => {
    const term = text.trim();
    if (!term || term === lastTerm.current) return;
    lastTerm.current = term;
    captureEvent('search_input_completed', { term, is_logged_in: isLoggedIn, type: searchType(), pathname: window.location.pathname });
  }, []);

  const captureSearchStarted = useCallback(
    ({ term, trigger, pathname, sessionId, isLoggedIn }: SearchStartedRecord) => {
      try {
        const properties: Record<string, unknown> = {
          term,
          trigger,
          pathname: pathname ?? window.location.pathname,
          round: chatSelectors.getAllRounds('/search')(store.getState()).length,
        };
        if (sessionId) properties.search_session_id = sessionId;
        if (isLoggedIn !== undefined) properties.is_logged_in = isLoggedIn;
        captureEvent('search_started', properties);
      } catch {
        console.error('[PostHog][search_started] capture error');
      }
    },
    [store],
  );

  const trackServerError = useCallback(() => captureEvent('api_unknown_error'), []);

  return { captureInputStarted, captureInputCompleted, captureSearchStarted, trackServerError };
}
