// The library's "make a review of these items" action: the chosen ids wait under a plain storage
// key for the review page, which reads and removes them.
import { useCallback, useState } from 'react';

import { useAppDispatch } from '../../../store/hooks';
import { createChat } from '../../../entities/session';

export const LIBRARY_TO_SURVEY_KEY = 'libraryToSurveyId';

export function useLibraryToSurvey() {
  const dispatch = useAppDispatch();
  const [loading, setLoading] = useState(false);

  const toSurvey = useCallback(
    async (itemIds: string[]): Promise<string | null> => {
      if (itemIds.length === 0) return null;
      setLoading(true);
      try {
        localStorage.setItem(LIBRARY_TO_SURVEY_KEY, JSON.stringify(itemIds));
        const result = await dispatch(createChat({ category: 'survey', isLibraryChat: true }));
        if (!createChat.fulfilled.match(result) || !result.payload?.uuid) return null;
        const uuid = String(result.payload.uuid);
        window.open(`/app/library/survey/${encodeURIComponent(uuid)}`, '_blank');
        return uuid;
      } finally {
        setLoading(false);
      }
    },
    [dispatch],
  );

  return { toSurvey, loading };
}
