// Creating a search session for a typed question or an example.
import { useCallback } from 'react';

import { useAppDispatch } from '../../../store/hooks';
import { createChat, type SessionRecord } from '../../session/sessionSlice';

export function useSearchSession() {
  const dispatch = useAppDispatch();
  const createNewSearchSession = useCallback(
    async (title: string, category: string): Promise<SessionRecord | null> => {
      try {
        const result = await dispatch(createChat({ category, title }));
        if (createChat.fulfilled.match(result)) return result.payload;
        console.warn('Failed to create new search session');
        return null;
      } catch (error) {
        console.error('Error creating new search session:', error);
        return null;
      }
    },
    [dispatch],
  );
  return { createNewSearchSession };
}
