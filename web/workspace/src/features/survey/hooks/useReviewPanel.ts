// The review panel of a search session: its review session and preview run, the automatic preview
// steps, the generate button's dialogs, and starting over when a new search begins in the page.
import { Modal } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useStore } from 'react-redux';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector, type AppDispatch } from '../../../store/hooks';
import { chatActions, chatSelectors, fetchChatHistory, pendingRunsNow, type HistoryItem, type ChatReads } from '../../../entities/chat';
import { createChat, fetchSessions, getSessionInfo, type WithSession } from '../../../entities/session';
import { withSessionRefresh } from '../../../entities/user';
import { generateAction, nextHidden, panelView, previewExpected, previewStep, shownTaxonomyTree, type PanelFailure } from '../graphLogic';
import { surveyChatActions, type WithSurveyChat } from '../surveyChatSlice';
import { runsOf, roundHasAgentError, surveyTextOfRound, taxonomyOfRound, type SurveyRun } from '../surveyContent';
import { surveyChatSelectors, taskStatusOfRound } from '../surveySelectors';
import { surveyActions } from '../surveySlice';
import { sessionBanner, surveyThunks } from '../surveyThunks';
import { useSseSurvey } from './useSseSurvey';
import { useSseSurveyHistory } from './useSseSurveyHistory';

interface SessionInfo {
  survey_uuids?: string[];
  metadata?: { hide_survey_banner?: boolean };
  [member: string]: unknown;
}

const SURVEY_LIST = { category: ['survey', 'search', 'quick_search', 'onboarding'], page_size: 2000 };
const GENERATE_WAIT_MS = 2500;
const INFO_WAIT_MS = 2000;

const freshGuards = () => ({ previewRequested: false, historyLoaded: false, historyReplayRequested: false, passRunning: false });

/**
 * The search session's record and its latest review session: that session's preview run, or a new
 * review session when there is none. Loads at most once per INFO_WAIT_MS unless told to reload, and
 * again when another window finished a review. A load that fails is held as failed (the panel says
 * so and offers Retry) until a load gets through.
 */
function useReviewSessionInfo(dispatch: AppDispatch, searchSessionId: string | null | undefined) {
  const [sessionInfo, setSessionInfo] = useState<SessionInfo | null>(null);
  const [previewRun, setPreviewRun] = useState<SurveyRun | null>(null);
  const [noRuns, setNoRuns] = useState(false);
  const [failed, setFailed] = useState(false);
  // While a load runs, the panel's step waits: the review session it sets comes from the store, and
  // may be drawn before the preview run found with it.
  const [loading, setLoading] = useState(false);
  const infoLoad = useRef({ running: false, startedAt: 0 });

  const createReviewSession = useCallback(async () => {
    if (!searchSessionId) return null;
    const created = await dispatch(createChat({ category: 'survey', search_session_id: searchSessionId })).unwrap();
    return created?.uuid ?? null;
  }, [dispatch, searchSessionId]);

  const loadInfo = useCallback(
    async (id?: string | null) => {
      const key = id || searchSessionId;
      const now = Date.now();
      if (!key || infoLoad.current.running || now - infoLoad.current.startedAt < INFO_WAIT_MS) return;
      infoLoad.current = { running: true, startedAt: now };
      setLoading(true);
      try {
        const info = ((await withSessionRefresh(dispatch, () => dispatch(getSessionInfo({ session_uuid: key })).unwrap())) ?? {}) as SessionInfo;
        setSessionInfo(info);
        const ids = Array.isArray(info.survey_uuids) ? info.survey_uuids : [];
        if (ids.length > 0) {
          const last = ids[ids.length - 1];
          const runs = runsOf(
            await withSessionRefresh(dispatch, () => dispatch(surveyThunks.getSessionRuns({ survey_session_uuid: last })).unwrap()),
          );
          if (runs.length > 0) setPreviewRun([...runs].reverse().find((run) => run.taxonomy_only) ?? null);
          dispatch(surveyChatActions.setCurrentSurveySessionId(last));
          if (runs.length === 0) setNoRuns(true);
        } else {
          const uuid = await createReviewSession();
          if (uuid) dispatch(surveyChatActions.setCurrentSurveySessionId(uuid));
        }
        setFailed(false);
      } catch {
        // What the panel showed stays; it says the load failed.
        setFailed(true);
      } finally {
        infoLoad.current.running = false;
        setLoading(false);
      }
    },
    [createReviewSession, dispatch, searchSessionId],
  );

  const reloadInfo = useCallback(
    (id?: string | null) => {
      infoLoad.current.startedAt = 0;
      return loadInfo(id);
    },
    [loadInfo],
  );

  useEffect(() => {
    void loadInfo();
  }, [loadInfo]);

  // Another window finished a review: reload.
  useEffect(() => {
    if (typeof BroadcastChannel === 'undefined') return undefined;
    const channel = new BroadcastChannel(EVENT_BUS_KEY.surveyRequestSuccessChannel);
    channel.onmessage = (event: MessageEvent<{ type?: string }>) => {
      if (event.data?.type === EVENT_BUS_KEY.surveyRequestSuccess) void reloadInfo();
    };
    return () => channel.close();
  }, [reloadInfo]);

  const reset = useCallback(() => {
    setSessionInfo(null);
    setPreviewRun(null);
    setNoRuns(false);
    setFailed(false);
  }, []);

  return { sessionInfo, previewRun, noRuns, failed, loading, createReviewSession, reloadInfo, reset };
}

interface PreviewContext {
  loading: boolean;
  searchSessionId: string | null | undefined;
  reviewSessionId: string | null | undefined;
  sessionInfo: SessionInfo | null;
  previewRun: SurveyRun | null;
  noRuns: boolean;
  verifiedCount: number;
}

/** Whether the review session has a round in the review state. */
const hasRound = (state: WithSurveyChat, sessionId: string) => (state.surveyChat.surveySessions[sessionId]?.rounds.length ?? 0) > 0;

/**
 * Runs the automatic preview step the panel's state calls for: replay the preview, ask for one, or
 * load the history. A step that failed (its stream failed or ended with nothing of this review, or
 * the history could not be loaded or held nothing) is told as the panel's failure; Retry runs that
 * step once more.
 */
function usePreviewSteps(dispatch: AppDispatch, context: PreviewContext) {
  const { i18n } = useTranslation();
  const { loading, searchSessionId, reviewSessionId, sessionInfo, previewRun, noRuns, verifiedCount } = context;
  const store = useStore<WithSurveyChat>();
  const searchRunId = useAppSelector((state: ChatReads) => chatSelectors.getCurrentRound(state)?.rootNode.runId ?? null);
  const guards = useRef(freshGuards());
  const preview = useSseSurvey();
  const replay = useSseSurveyHistory();
  const { sendRequest, isLoading: previewLoading } = preview;
  const { sendHistoryRequest, isLoading: historyLoading } = replay;
  const streamLoading = previewLoading || historyLoading;
  const [historyFailed, setHistoryFailed] = useState(false);
  // Bumped by Retry, so the step whose guard it cleared runs again.
  const [attempt, setAttempt] = useState(0);
  const bannerHidden = !!sessionInfo?.metadata?.hide_survey_banner;
  const hasReviewSessions = (sessionInfo?.survey_uuids ?? []).length > 0;

  useEffect(() => {
    const g = guards.current;
    const step = previewStep({
      infoLoading: loading,
      streamLoading,
      searchSessionId,
      bannerHidden,
      busy: g.passRunning,
      reviewSessionId,
      hasReviewSessions,
      previewRun: !!previewRun,
      reviewSessionWithoutRuns: noRuns,
      previewRequested: g.previewRequested,
      historyLoaded: g.historyLoaded,
      historyReplayRequested: g.historyReplayRequested,
      verifiedCount,
      searchRunId,
    });
    if (!step || !reviewSessionId) return;
    g.passRunning = true;
    const done = () => {
      g.passRunning = false;
    };
    if (step === 'replay' && previewRun) {
      g.historyReplayRequested = true;
      void sendHistoryRequest({
        posthogEventType: 'previewHistory',
        survey_session_id: String(previewRun.survey_session_id ?? reviewSessionId),
        survey_root_id: String(previewRun.survey_root_id ?? ''),
      })
        .catch(() => {})
        .finally(done);
    } else if (step === 'preview') {
      g.previewRequested = true;
      void sendRequest({
        posthogEventType: 'preview',
        taxonomy_only: true,
        survey_session_id: reviewSessionId,
        top_n: 5,
        lang: i18n.language,
      }).finally(done);
    } else {
      g.historyLoaded = true;
      void withSessionRefresh(dispatch, () => dispatch(fetchChatHistory({ session_id: reviewSessionId, page: 1, page_size: 1000 })).unwrap())
        .then((answer) => {
          const messages = answer?.messages;
          if (Array.isArray(messages)) {
            dispatch(surveyChatActions.addHistoryMessages({ messages: messages as HistoryItem[][], pendingRuns: dispatch(pendingRunsNow()) }));
          }
          // A history with nothing of the review leaves nothing to wait for.
          setHistoryFailed(!hasRound(store.getState(), reviewSessionId));
        })
        .catch(() => setHistoryFailed(true))
        .finally(done);
    }
  }, [
    attempt,
    bannerHidden,
    dispatch,
    hasReviewSessions,
    i18n.language,
    loading,
    noRuns,
    previewRun,
    reviewSessionId,
    searchRunId,
    searchSessionId,
    sendHistoryRequest,
    sendRequest,
    sessionInfo,
    store,
    streamLoading,
    verifiedCount,
  ]);

  // The step that failed, if any: a new preview, the replay of the stored one, or the history.
  const failure: PanelFailure | null =
    preview.error || preview.stopped ? 'preview' : replay.error || replay.stopped ? 'replay' : historyFailed ? 'history' : null;

  const { reset: resetPreview } = preview;
  const { reset: resetReplay } = replay;
  const retryStep = useCallback(
    (step: PanelFailure) => {
      const g = guards.current;
      if (step === 'preview') {
        resetPreview();
        g.previewRequested = false;
      } else if (step === 'replay') {
        resetReplay();
        g.historyReplayRequested = false;
      } else if (step === 'history') {
        setHistoryFailed(false);
        g.historyLoaded = false;
      }
      setAttempt((value) => value + 1);
    },
    [resetPreview, resetReplay],
  );

  const resetGuards = useCallback(() => {
    guards.current = freshGuards();
    resetPreview();
    resetReplay();
    setHistoryFailed(false);
  }, [resetPreview, resetReplay]);

  const expected = previewExpected({
    loading: loading || streamLoading,
    hasSessionInfo: !!sessionInfo,
    bannerHidden,
    hasReviewSessions,
    previewRun: !!previewRun,
    reviewSessionWithoutRuns: noRuns,
    verifiedCount,
  });

  return { sendRequest, bannerHidden, resetGuards, failure, retryStep, previewExpected: expected };
}

export function useReviewPanel() {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const searchSessionId = useAppSelector((state: WithSession) => state.session.search_session_id);
  const verifiedCount = useAppSelector(chatSelectors.getVerifyCount);
  const searchStatus = useAppSelector(chatSelectors.getTaskStatus);
  const reviewSessionId = useAppSelector(surveyChatSelectors.getCurrentSurveySessionId);
  const reviewRound = useAppSelector(surveyChatSelectors.getCurrentRound);
  const reviewStatus = taskStatusOfRound(reviewRound);

  const [hidden, setHidden] = useState(true);
  const [closedByUser, setClosedByUser] = useState(false);
  const [generatingOpen, setGeneratingOpen] = useState(false);
  const [countOpen, setCountOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const lastGenerate = useRef(0);

  const info = useReviewSessionInfo(dispatch, searchSessionId);
  const { sessionInfo, createReviewSession, reloadInfo } = info;

  useEffect(() => {
    setHidden((was) => nextHidden(was, closedByUser, verifiedCount));
  }, [closedByUser, verifiedCount]);

  const { sendRequest, bannerHidden, resetGuards, failure: stepFailure, retryStep, previewExpected: expected } = usePreviewSteps(dispatch, {
    ...info,
    searchSessionId,
    reviewSessionId,
    verifiedCount,
  });
  // What failed, the panel's own loads first: without them no step can run.
  const failure: PanelFailure | null = info.failed ? 'info' : stepFailure;

  const taxonomy = useMemo(() => taxonomyOfRound(reviewRound), [reviewRound]);
  const reviewText = useMemo(() => surveyTextOfRound(reviewRound), [reviewRound]);
  const hasError = useMemo(() => roundHasAgentError(reviewRound), [reviewRound]);
  const tree = useMemo(() => shownTaxonomyTree(taxonomy?.taxonomy_tree), [taxonomy]);

  useEffect(() => {
    if (!taxonomy) return undefined;
    const timer = setTimeout(() => void dispatch(fetchSessions(SURVEY_LIST)), 500);
    return () => clearTimeout(timer);
  }, [dispatch, taxonomy]);

  // A new search in this page starts the panel over.
  const resetInfo = info.reset;
  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.clearSearchSurveyData, () => {
      if (reviewSessionId) dispatch(surveyChatActions.clearSurveySession({ sessionId: reviewSessionId }));
      dispatch(surveyActions.clearSurvey());
      dispatch(chatActions.setVerifyCount(0));
      dispatch(surveyChatActions.setCurrentSurveySessionId(''));
      setGeneratingOpen(false);
      setCountOpen(false);
      setHidden(true);
      setClosedByUser(false);
      resetInfo();
      setBusy(false);
      resetGuards();
    });
    return () => subscription.unsubscribe();
  }, [dispatch, reviewSessionId, resetGuards, resetInfo]);

  const hideBanner = useCallback(() => {
    if (!searchSessionId) return;
    void dispatch(sessionBanner({ session_uuid: searchSessionId, hide: true }))
      .unwrap()
      .then(() => reloadInfo())
      .catch(() => {});
  }, [dispatch, reloadInfo, searchSessionId]);

  const close = () => {
    setHidden(true);
    setClosedByUser(true);
    hideBanner();
  };

  const startReview = async (fromDialog: boolean) => {
    const uuid = await createReviewSession().catch(() => null);
    if (!uuid) return;
    if (fromDialog) setBusy(true);
    await reloadInfo(uuid);
    if (fromDialog) setBusy(false);
    setClosedByUser(true);
    setHidden(true);
    hideBanner();
    if (fromDialog) void dispatch(fetchSessions(SURVEY_LIST));
    window.open(`/app/survey/${verifiedCount}/${uuid}`, '_blank');
  };

  const tell = (title: string, content: string) =>
    Modal.info({ title: t(title), content: t(content), okText: t('survey.confirmLabel'), width: 500, centered: true, closable: true });

  const generate = () => {
    const now = Date.now();
    if (now - lastGenerate.current < GENERATE_WAIT_MS) return;
    lastGenerate.current = now;
    switch (generateAction(searchStatus, verifiedCount, !!reviewSessionId)) {
      case 'noResults':
        tell('survey.noSearchResultTitle', 'survey.noSearchResultContent');
        break;
      case 'searching':
        tell('survey.searchingTitle', 'survey.searchingContent');
        break;
      case 'countDialog':
        setCountOpen(true);
        break;
      case 'generatingDialog':
        setGeneratingOpen(true);
        break;
      case 'openReview':
        void startReview(false);
        break;
      default:
        break;
    }
  };

  const confirm = () => {
    setGeneratingOpen(false);
    setCountOpen(false);
    void startReview(true);
  };

  const retry = async () => {
    const uuid = await createReviewSession().catch(() => null);
    if (!uuid) return;
    dispatch(surveyChatActions.setCurrentSurveySessionId(uuid));
    void sendRequest({ posthogEventType: 'preview', taxonomy_only: true, survey_session_id: uuid, top_n: 5, lang: i18n.language });
  };

  // Retry after a failure: the load or the step that failed, once more.
  const retryFailed = () => {
    if (failure === 'info') void reloadInfo();
    else if (failure) retryStep(failure);
  };

  const view = panelView({
    hidden,
    hasError,
    failure,
    reviewStatus,
    searchStatus,
    hasTree: !!tree,
    hasText: !!reviewText,
    verifiedCount,
    hasSessionInfo: !!sessionInfo,
    bannerHidden,
    previewExpected: expected,
  });

  return {
    view,
    tree,
    reviewText,
    papers: taxonomy?.top_papers,
    verifiedCount,
    busy,
    generatingOpen,
    countOpen,
    closeGenerating: () => setGeneratingOpen(false),
    closeCount: () => setCountOpen(false),
    close,
    generate,
    confirm,
    retry,
    failure,
    retryFailed,
  };
}
