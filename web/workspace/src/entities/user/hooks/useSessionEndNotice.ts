// Tells the user, once, that the service ended their session. The ending is recorded in the user
// slice wherever it happens (the start, a screen's refresh, the sidebar's watch), possibly before
// any screen is there; the notice shows when this hook sees it and marks it told, so screens
// turned away together and a remount of the frame give one notice per ending.
import { App as AntApp } from 'antd';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { userActions, userSelectors } from '../userSlice';

/** The notice's key: a second call for the same ending replaces the first rather than adding one. */
export const SESSION_END_NOTICE_KEY = 'tsr-session-ended';

export function useSessionEndNotice(): void {
  const dispatch = useAppDispatch();
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const ended = useAppSelector(userSelectors.endedSession);
  const due = ended !== null && !ended.announced;
  useEffect(() => {
    if (!due) return;
    void message.open?.({ type: 'warning', content: t('auth.sessionEnded'), key: SESSION_END_NOTICE_KEY, duration: 6 });
    dispatch(userActions.sessionEndAnnounced());
  }, [due, dispatch, message, t]);
}
