// The share button of a search session: signed-in users only, one request at a time.
import { message } from 'antd';
import { useCallback, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { throttle } from '../../../utils/throttle';
import { claimFailure } from '../../../lib/failure';
import { chatSelectors } from '../../../entities/chat';
import { captureEvent } from '../../search';
import { sessionSelectors, ZERO_UUID } from '../../../entities/session';
import { signInLogto, userSelectors } from '../../../entities/user';
import { searchSession, type WithShared } from '../sharedSlice';

export function useShareSearchSession() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const signedIn = useAppSelector(userSelectors.isRegisteredLogin);
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const rounds = useAppSelector(chatSelectors.getAllRounds('/search'));
  const { shareLoading, shareResult, shareError } = useAppSelector((state: WithShared) => state.shared);
  const inFlight = useRef(false);

  const askToSignIn = useMemo(
    () =>
      throttle(
        () => {
          void message.warning(t('search.pleaseLoginBeforeShare'));
          signInLogto();
        },
        5000,
        { trailing: false },
      ),
    [t],
  );

  const handleShareClick = useCallback(async () => {
    if (!signedIn) {
      askToSignIn();
      return undefined;
    }
    // With no session open the current id is the all-zero one: nothing to share.
    if (!sessionId || sessionId === ZERO_UUID) {
      void message.error(t('search.noValidSessionToShare'));
      return undefined;
    }
    captureEvent('share_started', { search_session_id: sessionId, round: rounds.length });
    if (inFlight.current) return undefined;
    inFlight.current = true;
    try {
      const answer = await dispatch(searchSession({ sessionId })).unwrap();
      console.log('[useShareSearchSession] share answer', answer);
      return answer;
    } catch (error) {
      console.log('[useShareSearchSession] share failed', error);
      claimFailure(error);
      void message.error(t('search.shareFailedRetryLater'));
      return undefined;
    } finally {
      inFlight.current = false;
    }
  }, [askToSignIn, dispatch, rounds.length, sessionId, signedIn, t]);

  return { handleShareClick, shareLoading, shareResult, shareError };
}
