// "AI Survey": decides by the run's state and the number of perfect papers whether to explain,
// to ask, or to create the review session and open it in a new window.
import { Modal } from 'antd';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { chatSelectors, TaskStatus } from '../../../entities/chat';
import { createChat, fetchSessions, toSessionUuid } from '../../../entities/session';

export const FEW_PERFECT_RESULTS = 5;

const SESSION_LIST = { category: ['survey', 'search', 'quick_search', 'onboarding'], page_size: 2000 };

export function useSurveyLaunch(sessionId: string | null, inputText: string) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const verifyCount = useAppSelector(chatSelectors.getVerifyCount);
  const [busy, setBusy] = useState(false);
  const [generatingOpen, setGeneratingOpen] = useState(false);
  const [countOpen, setCountOpen] = useState(false);
  const [perfectCount, setPerfectCount] = useState(0);

  const info = useCallback(
    (title: string, content: string) =>
      Modal.info({ title: t(title), content: t(content), okText: t('survey.confirmLabel'), width: 500, centered: true, closable: true, icon: null }),
    [t],
  );

  const createReview = useCallback(async (): Promise<string | null> => {
    const uuid = toSessionUuid(sessionId);
    if (!uuid) return null;
    const result = await dispatch(createChat({ title: inputText, category: 'survey', search_session_id: uuid }));
    return createChat.fulfilled.match(result) ? (result.payload?.uuid ?? null) : null;
  }, [dispatch, inputText, sessionId]);

  const openReview = useCallback(
    (uuid: string) => window.open(`/app/survey/${encodeURIComponent(String(verifyCount))}/${encodeURIComponent(uuid)}`, '_blank'),
    [verifyCount],
  );

  const launch = useCallback(async () => {
    setBusy(true);
    if (taskStatus === TaskStatus.IN_PROGRESS) {
      setBusy(false);
      if (verifyCount <= 0) info('survey.searchingTitle', 'survey.searchingContent');
      else {
        setPerfectCount(verifyCount);
        setGeneratingOpen(true);
      }
      return;
    }
    if (taskStatus === TaskStatus.COMPLETED) {
      setBusy(false);
      if (verifyCount <= 0) info('survey.noSearchResultTitle', 'survey.noSearchResultContent');
      else if (verifyCount < FEW_PERFECT_RESULTS) setCountOpen(true);
      else {
        const uuid = await createReview();
        if (uuid) {
          await dispatch(fetchSessions(SESSION_LIST));
          openReview(uuid);
        }
      }
      return;
    }
    setBusy(false);
  }, [createReview, dispatch, info, openReview, taskStatus, verifyCount]);

  const confirm = useCallback(async () => {
    setGeneratingOpen(false);
    setCountOpen(false);
    setBusy(true);
    const uuid = await createReview();
    setBusy(false);
    if (uuid) {
      void dispatch(fetchSessions(SESSION_LIST));
      openReview(uuid);
    }
  }, [createReview, dispatch, openReview]);

  return {
    busy,
    disabled: verifyCount <= 0,
    launch,
    confirm,
    perfectCount,
    generatingOpen,
    countOpen,
    closeGenerating: () => setGeneratingOpen(false),
    closeCount: () => setCountOpen(false),
  };
}
