// The literature review page: starts or replays the review's run, then shows the abstract and
// introduction, the mind map, the numbered sections, the summary, the references and the outline.
import { Alert, Button, Skeleton, Spin, message as toast } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useParams } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { ReferModal } from '../../../components/ReferModal';
import { isHttpAddress } from '../../../utils/url';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { isRoundInterrupted, TaskStatus } from '../../../entities/chat';
import { setLocation } from '../../route/routeSlice';
import { fetchSessions, getSessionInfo, SEARCH_LIST_CATEGORIES, setSearchSessionId } from '../../../entities/session';
import { sharedSlice } from '../../shared/sharedSlice';
import { ShareLinkModal } from '../../shared/views/ShareLinkModal';
import { userSelectors, withSessionRefresh } from '../../../entities/user';
import { SURVEY_CLASSES as C } from '../export/exportTypes';
import { useSseSurvey, type SurveyRunParams } from '../hooks/useSseSurvey';
import { useSseSurveyHistory } from '../hooks/useSseSurveyHistory';
import { surveyChatActions } from '../surveyChatSlice';
import {
  bodySections,
  buildOutline,
  chooseRun,
  findReference,
  isRoundDone,
  matchSection,
  nodeTitle,
  runsOf,
  sectionRecordsOfRound,
  taxonomyOfRound,
  uniqueReferences,
  type SurveyPaper,
  type TreeNode,
} from '../surveyContent';
import { renderSurveyMarkdown } from '../surveyMarkdown';
import { surveyChatSelectors } from '../surveySelectors';
import { LIBRARY_TO_SURVEY_KEY, storedLibraryItemIds } from '../surveyStream';
import { promote, surveyThunksFor } from '../surveyThunks';
import { Menu } from './Menu';
import { MermaidComp } from './MermaidComp';
import { SurveyHeader } from './SurveyHeader';
import './survey.css';

const CITATION = /^\[\d+\]$/;

const reviewLanguage = (lang: string | undefined) => (lang && lang.toLowerCase().startsWith('zh') ? 'zh' : lang ? lang.slice(0, 2) : 'en');

export function Survey() {
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  if (!registered) return null;
  return <SurveyPage />;
}

function SurveyPage() {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const location = useLocation();
  const { uuid = '', perfectCount } = useParams();
  const library = location.pathname.includes('/app/library/survey');
  const side = surveyThunksFor(library);
  const searchSessionId = useAppSelector((state) => state.session.search_session_id);
  const { shareLoading, shareResult } = useAppSelector((state) => state.shared);
  const round = useAppSelector(surveyChatSelectors.getCurrentRound);
  const status = useAppSelector(surveyChatSelectors.getTaskStatus);

  const [lang, setLang] = useState(() => reviewLanguage(i18n.language));
  const [sessionInfo, setSessionInfo] = useState<Record<string, unknown> | null>(null);
  const [tree, setTree] = useState<TreeNode[]>([]);
  const [papers, setPapers] = useState<SurveyPaper[]>([]);
  const [progress, setProgress] = useState(0);
  const [hasContent, setHasContent] = useState(false);
  // The review's runs could not be looked up: the page says so instead of analysing for ever.
  const [runsFailed, setRunsFailed] = useState(false);
  const [refer, setRefer] = useState<{ visible: boolean; paper: SurveyPaper | null }>({ visible: false, paper: null });
  const guards = useRef({ replayRequested: false, runRequested: false, checkDone: false, checkRunning: false });
  const pageRef = useRef<HTMLDivElement>(null);

  const survey = useSseSurvey();
  const history = useSseSurveyHistory();

  useEffect(() => {
    dispatch(setLocation({ pathname: location.pathname, search: location.search, hash: location.hash } as never));
  }, [dispatch, location.hash, location.pathname, location.search]);

  const loadInfo = useCallback(() => {
    if (library || !uuid) return;
    dispatch(getSessionInfo({ session_uuid: uuid }))
      .unwrap()
      .then((info) => setSessionInfo((info ?? null) as Record<string, unknown> | null))
      .catch((error) => console.error(error));
  }, [dispatch, library, uuid]);

  const refreshList = useCallback(() => {
    if (library) void dispatch(side.getSessionRuns({ survey_session_uuid: uuid }));
    else void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
  }, [dispatch, library, side, uuid]);

  useEffect(() => {
    if (!uuid) return;
    dispatch(surveyChatActions.setCurrentSurveySessionId(uuid));
    guards.current = { replayRequested: false, runRequested: false, checkDone: false, checkRunning: false };
    setHasContent(false);
    loadInfo();
    if (searchSessionId !== uuid) {
      setTree([]);
      setPapers([]);
      dispatch(setSearchSessionId(uuid));
      refreshList();
    }
    // Only a new review session starts over.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [uuid]);

  const runsCheck = useCallback(
    async (options: { lang?: string; useLatestRun?: boolean } = {}) => {
      const g = guards.current;
      if (!uuid || g.checkDone || g.checkRunning) return;
      g.checkRunning = true;
      try {
        const answer = await withSessionRefresh(dispatch, () => dispatch(side.getSessionRuns({ survey_session_uuid: uuid })).unwrap()).catch(
          () => null,
        );
        setRunsFailed(answer === null);
        if (answer === null) return;
        {
          const runs = runsOf(answer);
          const language = options.lang ?? reviewLanguage(i18n.language);
          const chosen = chooseRun(runs, language, { hasCount: !!perfectCount, useLatestRun: options.useLatestRun });
          if (runs.length > 0 && chosen?.survey_root_id && chosen.survey_session_id) {
            if (!g.replayRequested) {
              setLang(chosen.lang ?? language);
              g.replayRequested = true;
              history
                .sendHistoryRequest({
                  survey_session_id: chosen.survey_session_id,
                  survey_root_id: chosen.survey_root_id,
                  posthogEventType: library ? 'libarayToSurveyHistory' : 'surveyHistory',
                })
                .catch(() => {
                  g.replayRequested = false;
                });
              // The library's hand-over of chosen items is used up once the review has a run.
              if (library) localStorage.removeItem(LIBRARY_TO_SURVEY_KEY);
            }
          } else {
            setLang(language);
            dispatch(surveyChatActions.clearSurveySession({ sessionId: uuid }));
            const own = runs.find((run) => run.survey_session_id === uuid);
            let params: SurveyRunParams;
            if (own) {
              params = { ...(own as SurveyRunParams), survey_root_id: null };
            } else {
              params = { taxonomy_only: false, survey_session_id: uuid, lang: language };
              if (library) params.item_ids = storedLibraryItemIds() ?? [];
              else {
                const count = Number.parseInt(String(perfectCount ?? ''), 10);
                // Without a count from the route the service picks its own number.
                if (Number.isFinite(count)) params.top_n = count;
              }
            }
            if (!g.runRequested) {
              g.runRequested = true;
              survey
                .sendRequest({ ...params, posthogEventType: library ? 'libarayToSurvey' : 'survey', lang: params.lang ?? language })
                .catch(() => {
                  g.runRequested = false;
                });
            }
          }
        }
        g.checkDone = true;
      } catch (error) {
        g.checkDone = false;
        console.error(error);
      } finally {
        g.checkRunning = false;
      }
    },
    [dispatch, history, i18n.language, library, perfectCount, side, survey, uuid],
  );

  useEffect(() => {
    void runsCheck();
  }, [runsCheck]);

  const taxonomy = useMemo(() => taxonomyOfRound(round), [round]);
  const records = useMemo(() => sectionRecordsOfRound(round), [round]);
  const done = isRoundDone(round);
  const outline = useMemo(() => buildOutline(taxonomy?.taxonomy_tree, lang), [taxonomy, lang]);
  const body = useMemo(() => bodySections(outline, records), [outline, records]);

  useEffect(() => {
    if (!taxonomy) return;
    setTree(taxonomy.taxonomy_tree ? [taxonomy.taxonomy_tree] : []);
    setPapers(Array.isArray(taxonomy.top_papers) ? taxonomy.top_papers : []);
  }, [taxonomy]);

  useEffect(() => {
    if (records.length > 0) setHasContent(true);
  }, [records.length]);

  const sectionText = useMemo(() => {
    const cache = new Map<string, string>();
    return (title: string) => {
      if (!cache.has(title)) cache.set(title, renderSurveyMarkdown(matchSection(title, records)?.data?.content));
      return cache.get(title)!;
    };
  }, [records]);

  // Progress: 100 once the taxonomy or content is there, else a slow random climb below 100.
  useEffect(() => {
    if (taxonomy || hasContent) {
      setProgress(100);
      return undefined;
    }
    setProgress(0);
    let timer: ReturnType<typeof setTimeout>;
    const tick = () => {
      timer = setTimeout(() => {
        setProgress((value) => Math.min(99, value + 1 + Math.floor(Math.random() * 3)));
        tick();
      }, 1000 + Math.random() * 2000);
    };
    tick();
    return () => clearTimeout(timer);
  }, [uuid, round?.id, taxonomy, hasContent]);

  const streamError = survey.error ?? history.error;
  // A run that stopped before its end, or a stream that failed before any of it arrived.
  const interrupted = isRoundInterrupted(round) || !!streamError;
  useEffect(() => {
    if (!streamError) return;
    void toast.error(streamError.message || t('survey.error'));
    setProgress(0);
    survey.cancelRequest();
    history.cancelRequest();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [streamError]);

  const openReference = useCallback(
    (marker: string) => {
      const paper = findReference(papers, marker);
      if (!paper) return;
      const abstract = paper.meta?.abstract || paper.abstract;
      const meta = { ...paper.meta };
      // Only http(s) addresses open from the dialog.
      if (!isHttpAddress(meta.url)) delete meta.url;
      if (!abstract) meta.abstract = t('quickRead.noAbstract');
      setRefer({ visible: true, paper: { ...paper, meta, abstract: abstract || t('quickRead.noAbstract') } });
    },
    [papers, t],
  );

  const onContentClick = (event: React.MouseEvent<HTMLElement>) => {
    const span = (event.target as HTMLElement).closest?.('span');
    if (!span) return;
    const text = (span.textContent ?? '').trim();
    if (!CITATION.test(text)) return;
    event.preventDefault();
    openReference(text);
  };

  const onLanguageChange = async (next: string) => {
    void i18n.changeLanguage(next);
    setLang(next);
    try {
      const answer = await dispatch(side.updateSurveyLang({ survey_session_id: uuid, last_run_lang: next })).unwrap();
      if (!answer) return;
      survey.cancelRequest();
      history.cancelRequest();
      setTree([]);
      setPapers([]);
      dispatch(surveyChatActions.clearSurveySession({ sessionId: uuid }));
      guards.current = { replayRequested: false, runRequested: false, checkDone: false, checkRunning: false };
      await runsCheck({ lang: next, useLatestRun: false });
      loadInfo();
    } catch (error) {
      console.error(error);
    }
  };

  // Asking again after a stopped run: the session's runs are looked up afresh, as on opening.
  const retry = () => {
    survey.cancelRequest();
    history.cancelRequest();
    dispatch(surveyChatActions.clearSurveySession({ sessionId: uuid }));
    guards.current = { replayRequested: false, runRequested: false, checkDone: false, checkRunning: false };
    void runsCheck({ lang });
  };

  const onShare = async () => {
    const { setShareType, setShareLoading, setShareResult } = sharedSlice.actions;
    dispatch(setShareType('survey'));
    dispatch(setShareLoading(true));
    try {
      const answer = (await dispatch(
        promote({ session_id: uuid, read_page: false, slug: sessionInfo?.slug as string | undefined }),
      ).unwrap()) as Record<string, unknown> | null;
      setSessionInfo(answer);
      dispatch(setShareLoading(false));
      const slug = (answer?.deep_search as { slug?: string } | undefined)?.slug;
      dispatch(setShareResult({ shareId: slug } as never));
    } catch {
      dispatch(setShareLoading(false));
    }
  };

  const references = useMemo(() => uniqueReferences(papers), [papers]);
  const title = taxonomy?.taxonomy_tree?.title ?? '';
  const summaryText = sectionText('Summary');
  const showMask = body.length === 0 && tree.length === 0 && outline.length === 0;
  const headItems = outline.slice(0, 2);

  return (
    <div className="survey-page">
      <div className="survey-main" ref={pageRef}>
        <SurveyHeader
          title={title}
          loadingText={t('survey.loading')}
          shareText={t('survey.share')}
          currentLang={lang}
          onLanguageChange={(next) => void onLanguageChange(next)}
          exportDomRef={pageRef}
          onShare={library ? undefined : () => void onShare()}
          shareDisabled={status === TaskStatus.IN_PROGRESS}
          sessionInfo={sessionInfo}
          onSessionInfoUpdate={(info) => setSessionInfo(info as Record<string, unknown>)}
        />
        {interrupted && (
          <Alert
            className="survey-interrupted"
            type="warning"
            showIcon
            role="status"
            message={t('survey.interrupted')}
            action={<Button onClick={retry}>{t('survey.retry')}</Button>}
          />
        )}
        {showMask && runsFailed ? (
          <LoadFailed onRetry={retry} />
        ) : showMask && interrupted ? null : showMask ? (
          <div className="survey-mask" role="status">
            <Spin />
            <span>
              {t('survey.analyzing')} ({Math.ceil(progress)}%)
            </span>
          </div>
        ) : records.length > 0 || taxonomy ? (
          <div className={C.surveyContent} onClick={onContentClick}>
            <div className={C.surveyContentWrap}>
              {outline.length > 0 &&
                headItems.map((item, position) => (
                  <div className={C.surveyContentItem} key={item.key}>
                    <h2 className={C.surveyContentItemTitle}>
                      {position === 0 ? '' : '1. '}
                      {nodeTitle(item.key as 'Abstract', lang)}
                    </h2>
                    <div className={C.surveyContentItemContent} dangerouslySetInnerHTML={{ __html: sectionText(item.key) }} />
                  </div>
                ))}
              {tree[0] && (
                <div className={C.surveyContentItem}>
                  <MermaidComp data={tree[0]} active content={null} onNodeClick={openReference} papers={taxonomy?.top_papers} />
                </div>
              )}
              {body.length === 0 && <Skeleton active paragraph={{ rows: 2 }} />}
              {body.map((item) => {
                const text = sectionText(item.title);
                const secondary = item.title.split('.').length === 2;
                return (
                  <div className={C.surveyContentItem} key={item.key}>
                    <h3
                      className={[C.surveyContentItemTitle, secondary ? C.surveyContentSecondaryTitle : ''].filter(Boolean).join(' ')}
                    >
                      {item.title}
                    </h3>
                    {!text && !done && !interrupted && (
                      <div className="survey-section-loading">
                        <Spin size="small" /> {t('survey.loading')}
                      </div>
                    )}
                    <div className={C.surveyContentItemContent} dangerouslySetInnerHTML={{ __html: text }} />
                  </div>
                );
              })}
              {summaryText && (
                <div className={C.surveyContentItem}>
                  <h2 className={C.surveyContentItemTitle}>
                    {outline.length - 1}. {nodeTitle('Summary', lang)}
                  </h2>
                  <div className={C.surveyContentItemContent} dangerouslySetInnerHTML={{ __html: summaryText }} />
                </div>
              )}
              {status === TaskStatus.IN_PROGRESS && progress >= 100 && <Skeleton active paragraph={{ rows: 4 }} />}
              {references.length > 0 && (
                <div className={`${C.surveyContentItem} ${C.references}`}>
                  <h2 className={C.referencesTitle}>{t('survey.references')}</h2>
                  {references.map(({ paper, citation }) => {
                    const url = paper.meta?.url;
                    const id = String(paper.id ?? '');
                    const inner = (
                      <>
                        <span className={C.referenceItemLink}>{id}</span> {citation}
                      </>
                    );
                    return isHttpAddress(url) ? (
                      <a key={id + citation} className={C.referenceItem} href={url} target="_blank" rel="noopener noreferrer">
                        {inner}
                      </a>
                    ) : (
                      <div key={id + citation} className={C.referenceItem}>
                        {inner}
                      </div>
                    );
                  })}
                </div>
              )}
            </div>
          </div>
        ) : (
          <Spin />
        )}
      </div>
      <Menu menuList={outline} currentLang={lang} />
      <ReferModal open={refer.visible} paper={refer.paper as never} onCancel={() => setRefer({ visible: false, paper: null })} />
      <ShareLinkModal
        currentLang={lang}
        open={shareLoading || !!shareResult}
        onClose={() => dispatch(sharedSlice.actions.clearShareResult())}
      />
    </div>
  );
}

export default Survey;
