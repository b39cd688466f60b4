// Creating a search session for a typed question or an example. A failed create is told to the
// user (the question stays in its box, so sending again is one key away).
import { message } from 'antd';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch } from '../../../store/hooks';
import { createChat, type SessionRecord } from '../../../entities/session';

export function useSearchSession() {
  const dispatch = useAppDispatch();
  const { t } = useTranslation();
  const createNewSearchSession = useCallback(
    async (title: string, category: string): Promise<SessionRecord | null> => {
      try {
        const result = await dispatch(createChat({ category, title }));
        if (createChat.fulfilled.match(result)) return result.payload;
        console.warn('Failed to create new search session');
        void message.error(t('search.createSessionFailed'));
        return null;
      } catch (error) {
        console.error('Error creating new search session:', error);
        void message.error(t('search.createSessionFailed'));
        return null;
      }
    },
    [dispatch, t],
  );
  return { createNewSearchSession };
}
