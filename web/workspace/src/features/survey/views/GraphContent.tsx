// The review panel of a search session: asks for a review preview once enough papers are
// verified, draws its taxonomy, and opens the full review in a new tab.
import { CloseOutlined, ExclamationCircleFilled, RightOutlined, StarFilled } from '@ant-design/icons';
import { Button, Divider, Modal } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import {
  chatActions,
  chatSelectors,
  fetchChatHistory,
  pendingRunsNow,
  type HistoryItem,
} from '../../../entities/chat';
import { createChat, fetchSessions, getSessionInfo } from '../../../entities/session';
import { generateAction, nextHidden, panelView, previewStep, shownTaxonomyTree } from '../graphLogic';
import { useSseSurvey } from '../hooks/useSseSurvey';
import { useSseSurveyHistory } from '../hooks/useSseSurveyHistory';
import { surveyChatActions } from '../surveyChatSlice';
import { runsOf, roundHasAgentError, surveyTextOfRound, taxonomyOfRound, type SurveyRun } from '../surveyContent';
import { surveyChatSelectors, taskStatusOfRound } from '../surveySelectors';
import { surveyActions } from '../surveySlice';
import { sessionBanner, surveyThunks } from '../surveyThunks';
import { GraphCountVerifyModal } from './GraphCountVerifyModal';
import { GraphGeneratingModal } from './GraphGeneratingModal';
import { MermaidComp } from './MermaidComp';
import './survey.css';

export interface GraphProps {
  hideClose?: boolean;
  showAll?: boolean;
  hideLine?: boolean;
  miniSize?: boolean;
}

interface SessionInfo {
  survey_uuids?: string[];
  metadata?: { hide_survey_banner?: boolean };
  [member: string]: unknown;
}

const SURVEY_LIST = { category: ['survey', 'search', 'quick_search', 'onboarding'], page_size: 2000 };
const GENERATE_WAIT_MS = 2500;
const INFO_WAIT_MS = 2000;

export function GraphContent({ hideClose, showAll, hideLine, miniSize }: GraphProps) {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const searchSessionId = useAppSelector((state) => state.session.search_session_id);
  const verifiedCount = useAppSelector(chatSelectors.getVerifyCount);
  const searchRunId = useAppSelector((state) => chatSelectors.getCurrentRound(state)?.rootNode.runId ?? null);
  const searchStatus = useAppSelector(chatSelectors.getTaskStatus);
  const reviewSessionId = useAppSelector(surveyChatSelectors.getCurrentSurveySessionId);
  const reviewRound = useAppSelector(surveyChatSelectors.getCurrentRound);
  const reviewStatus = taskStatusOfRound(reviewRound);

  const [hidden, setHidden] = useState(true);
  const [closedByUser, setClosedByUser] = useState(false);
  const [sessionInfo, setSessionInfo] = useState<SessionInfo | null>(null);
  const [previewRun, setPreviewRun] = useState<SurveyRun | null>(null);
  const [noRuns, setNoRuns] = useState(false);
  const [generatingOpen, setGeneratingOpen] = useState(false);
  const [countOpen, setCountOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const guards = useRef({ previewRequested: false, historyLoaded: false, historyReplayRequested: false, passRunning: false });
  const infoLoad = useRef({ running: false, startedAt: 0 });
  const lastGenerate = useRef(0);

  const { sendRequest, isLoading: previewLoading } = useSseSurvey();
  const { sendHistoryRequest, isLoading: historyLoading } = useSseSurveyHistory();
  const streamLoading = previewLoading || historyLoading;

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
      try {
        const info = ((await dispatch(getSessionInfo({ session_uuid: key })).unwrap()) ?? {}) as SessionInfo;
        setSessionInfo(info);
        const ids = Array.isArray(info.survey_uuids) ? info.survey_uuids : [];
        if (ids.length > 0) {
          const last = ids[ids.length - 1];
          const runs = runsOf(await dispatch(surveyThunks.getSessionRuns({ survey_session_uuid: last })).unwrap());
          if (runs.length > 0) setPreviewRun([...runs].reverse().find((run) => run.taxonomy_only) ?? null);
          dispatch(surveyChatActions.setCurrentSurveySessionId(last));
          if (runs.length === 0) setNoRuns(true);
        } else {
          const uuid = await createReviewSession();
          if (uuid) dispatch(surveyChatActions.setCurrentSurveySessionId(uuid));
        }
      } catch {
        // The panel stays as it was.
      } finally {
        infoLoad.current.running = false;
      }
    },
    [createReviewSession, dispatch, searchSessionId],
  );

  useEffect(() => {
    void loadInfo();
  }, [loadInfo]);

  // Another window finished a review: reload.
  useEffect(() => {
    if (typeof BroadcastChannel === 'undefined') return undefined;
    const channel = new BroadcastChannel(EVENT_BUS_KEY.surveyRequestSuccessChannel);
    channel.onmessage = (event: MessageEvent<{ type?: string }>) => {
      if (event.data?.type === EVENT_BUS_KEY.surveyRequestSuccess) {
        infoLoad.current.startedAt = 0;
        void loadInfo();
      }
    };
    return () => channel.close();
  }, [loadInfo]);

  useEffect(() => {
    setHidden((was) => nextHidden(was, closedByUser, verifiedCount));
  }, [closedByUser, verifiedCount]);

  const bannerHidden = !!sessionInfo?.metadata?.hide_survey_banner;
  const hasReviewSessions = (sessionInfo?.survey_uuids ?? []).length > 0;

  useEffect(() => {
    const g = guards.current;
    const step = previewStep({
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
      void dispatch(fetchChatHistory({ session_id: reviewSessionId, page: 1, page_size: 1000 }))
        .unwrap()
        .then((answer) => {
          const messages = answer?.messages;
          if (!Array.isArray(messages)) return;
          dispatch(surveyChatActions.addHistoryMessages({ messages: messages as HistoryItem[][], pendingRuns: dispatch(pendingRunsNow()) }));
        })
        .catch(() => {})
        .finally(done);
    }
  }, [
    bannerHidden,
    dispatch,
    hasReviewSessions,
    i18n.language,
    noRuns,
    previewRun,
    reviewSessionId,
    searchRunId,
    searchSessionId,
    sendHistoryRequest,
    sendRequest,
    sessionInfo,
    streamLoading,
    verifiedCount,
  ]);

  const taxonomy = useMemo(() => taxonomyOfRound(reviewRound), [reviewRound]);
  const reviewText = useMemo(() => surveyTextOfRound(reviewRound), [reviewRound]);
  const hasError = useMemo(() => roundHasAgentError(reviewRound), [reviewRound]);
  const tree = useMemo(() => shownTaxonomyTree(taxonomy?.taxonomy_tree), [taxonomy]);
  const papers = taxonomy?.top_papers;

  useEffect(() => {
    if (!taxonomy) return undefined;
    const timer = setTimeout(() => void dispatch(fetchSessions(SURVEY_LIST)), 500);
    return () => clearTimeout(timer);
  }, [dispatch, taxonomy]);

  // A new search in this page starts the panel over.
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
      setSessionInfo(null);
      setPreviewRun(null);
      setNoRuns(false);
      setBusy(false);
      guards.current = { previewRequested: false, historyLoaded: false, historyReplayRequested: false, passRunning: false };
    });
    return () => subscription.unsubscribe();
  }, [dispatch, reviewSessionId]);

  const hideBanner = useCallback(() => {
    if (!searchSessionId) return;
    void dispatch(sessionBanner({ session_uuid: searchSessionId, hide: true }))
      .unwrap()
      .then(() => {
        infoLoad.current.startedAt = 0;
        return loadInfo();
      })
      .catch(() => {});
  }, [dispatch, loadInfo, searchSessionId]);

  const close = () => {
    setHidden(true);
    setClosedByUser(true);
    hideBanner();
  };

  const openReview = (uuid: string) => {
    window.open(`/app/survey/${verifiedCount}/${uuid}`, '_blank');
  };

  const startReview = async (fromDialog: boolean) => {
    const uuid = await createReviewSession().catch(() => null);
    if (!uuid) return;
    if (fromDialog) setBusy(true);
    infoLoad.current.startedAt = 0;
    await loadInfo(uuid);
    if (fromDialog) setBusy(false);
    setClosedByUser(true);
    setHidden(true);
    hideBanner();
    if (fromDialog) void dispatch(fetchSessions(SURVEY_LIST));
    openReview(uuid);
  };

  const info = (title: string, content: string) =>
    Modal.info({ title: t(title), content: t(content), okText: t('survey.confirmLabel'), width: 500, centered: true, closable: true });

  const onGenerate = () => {
    const now = Date.now();
    if (now - lastGenerate.current < GENERATE_WAIT_MS) return;
    lastGenerate.current = now;
    switch (generateAction(searchStatus, verifiedCount, !!reviewSessionId)) {
      case 'noResults':
        info('survey.noSearchResultTitle', 'survey.noSearchResultContent');
        break;
      case 'searching':
        info('survey.searchingTitle', 'survey.searchingContent');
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

  const onConfirm = () => {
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

  const view = panelView({
    hidden,
    hasError,
    reviewStatus,
    searchStatus,
    hasTree: !!tree,
    hasText: !!reviewText,
    verifiedCount,
    hasSessionInfo: !!sessionInfo,
    bannerHidden,
  });

  const closeIcon = (
    <Button type="text" size="small" icon={<CloseOutlined />} aria-label={t('survey.close')} onClick={close} />
  );

  if (view === 'nothing') return null;
  if (view === 'error') {
    return (
      <div className="survey-graph-bar survey-graph-error" role="alert">
        <ExclamationCircleFilled aria-hidden="true" />
        <span>{t('survey.generateFailed')}</span>
        <Button type="primary" size="small" onClick={() => void retry()}>
          {t('survey.retry')}
        </Button>
        {closeIcon}
      </div>
    );
  }
  if (view === 'generating') {
    return (
      <div className={['survey-graph-bar', miniSize ? 'survey-graph-bar-mini' : ''].filter(Boolean).join(' ')} role="status">
        <span>{t('survey.genrateBaseSearch')}</span>
        {closeIcon}
      </div>
    );
  }
  return (
    <div className={['survey-graph', showAll ? 'survey-graph-expanded' : ''].filter(Boolean).join(' ')} data-testid="survey-graph">
      {!hideClose && <div className="survey-graph-close">{closeIcon}</div>}
      <div className="survey-graph-title">
        <span>{tree?.title}</span>
        {!miniSize && (
          <span className="survey-graph-mark">
            <StarFilled aria-hidden="true" />
            {t('survey.AIMark')}
          </span>
        )}
      </div>
      {verifiedCount >= 5 && !miniSize && tree && <MermaidComp data={tree} content={reviewText || null} papers={papers} />}
      <Button type="primary" onClick={onGenerate} icon={<RightOutlined />} iconPosition="end">
        {t('survey.generate')}
      </Button>
      <GraphGeneratingModal
        perfectCount={verifiedCount}
        open={generatingOpen}
        onClose={() => setGeneratingOpen(false)}
        onConfirm={onConfirm}
        loading={busy}
      />
      <GraphCountVerifyModal open={countOpen} onClose={() => setCountOpen(false)} onConfirm={onConfirm} loading={busy} />
      {tree && !hideLine && <Divider />}
    </div>
  );
}

export default GraphContent;
