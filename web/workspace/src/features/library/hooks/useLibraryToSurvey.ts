// The library's "make a review of these items" action: the chosen ids are handed over (stored by the
// store's persistence listeners) for the review page, which reads them and lets them go.
import { useCallback, useState } from 'react';

import { useAppDispatch } from '../../../store/hooks';
import { createChat, libraryHandOverActions } from '../../../entities/session';

export { LIBRARY_TO_SURVEY_KEY } from '../../../entities/session';

export function useLibraryToSurvey() {
  const dispatch = useAppDispatch();
  const [loading, setLoading] = useState(false);

  const toSurvey = useCallback(
    async (itemIds: string[]): Promise<string | null> => {
      if (itemIds.length === 0) return null;
      setLoading(true);
      try {
        dispatch(libraryHandOverActions.handedOver(itemIds));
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
