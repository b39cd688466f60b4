// Creating a search session for a typed question or an example. A failed create is told to the
// user (the question stays in its box, so sending again is one key away). A create that ended the
// session (the service refused it and its refresh) asks the user to sign in again instead.
import { message } from 'antd';
import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'react-redux';

import { showRegisteredLoginModal } from '../../../components/Modal';
import { claimFailure } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import { createChat, type SessionRecord } from '../../../entities/session';
import { userSelectors, type WithUser } from '../../../entities/user';

export function useSearchSession() {
  const dispatch = useAppDispatch();
  const store = useStore<WithUser>();
  const { t } = useTranslation();
  const createNewSearchSession = useCallback(
    async (title: string, category: string): Promise<SessionRecord | null> => {
      try {
        const registered = userSelectors.isRegisteredLogin(store.getState());
        const result = await dispatch(createChat({ category, title }));
        if (createChat.fulfilled.match(result)) return result.payload;
        if (registered && !userSelectors.isRegisteredLogin(store.getState())) {
          showRegisteredLoginModal();
          return null;
        }
        console.warn('Failed to create new search session');
        // Told here, in place of the window's network notice.
        claimFailure(result);
        void message.error(t('search.createSessionFailed'));
        return null;
      } catch (error) {
        console.error('Error creating new search session:', error);
        claimFailure(error);
        void message.error(t('search.createSessionFailed'));
        return null;
      }
    },
    [dispatch, store, t],
  );
  return { createNewSearchSession };
}
