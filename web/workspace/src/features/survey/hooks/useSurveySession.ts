// The review page's session: starts or replays the review's run, follows its content as it arrives,
// and answers the page's actions (language, retry, share, a cited paper).
import { message as toast } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useParams } from 'react-router-dom';

import { STREAM_IDLE_MESSAGE } from '../../../api';
import { useEffectEvent } from '../../../lib/useEffectEvent';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { isRoundInterrupted } from '../../../entities/chat';
import { setLocation } from '../../route';
import { fetchSessions, getSessionInfo, libraryHandOverActions, SEARCH_LIST_CATEGORIES, setSearchSessionId, type WithSession } from '../../../entities/session';
import { sharedSlice } from '../../shared';
import { withSessionRefresh } from '../../../entities/user';
import {
  bodySections,
  buildOutline,
  findReference,
  isRoundDone,
  matchSection,
  sectionRecordsOfRound,
  taxonomyOfRound,
  uniqueReferences,
  runsOf,
  type SurveyPaper,
  type TreeNode,
} from '../surveyContent';
import { renderSurveyMarkdown } from '../surveyMarkdown';
import { surveyChatSelectors } from '../surveySelectors';
import { planRun, referencePaper, reviewLanguage } from '../surveySession';
import { storedLibraryItemIds } from '../surveyStream';
import { surveyChatActions } from '../surveyChatSlice';
import { promote, surveyThunksFor } from '../surveyThunks';
import { useSseSurvey } from './useSseSurvey';
import { useSseSurveyHistory } from './useSseSurveyHistory';

const freshGuards = () => ({ replayRequested: false, runRequested: false, checkDone: false, checkRunning: false });

/** The round's content as the page shows it: outline, numbered body, references, each section's text. */
function useSurveyContent(lang: string) {
  const round = useAppSelector(surveyChatSelectors.getCurrentRound);
  const taxonomy = useMemo(() => taxonomyOfRound(round), [round]);
  const records = useMemo(() => sectionRecordsOfRound(round), [round]);
  const outline = useMemo(() => buildOutline(taxonomy?.taxonomy_tree, lang), [taxonomy, lang]);
  const body = useMemo(() => bodySections(outline, records), [outline, records]);
  const sectionText = useMemo(() => {
    const cache = new Map<string, string>();
    return (title: string) => {
      if (!cache.has(title)) cache.set(title, renderSurveyMarkdown(matchSection(title, records)?.data?.content));
      return cache.get(title)!;
    };
  }, [records]);
  return { round, taxonomy, records, outline, body, sectionText, done: isRoundDone(round) };
}

// The diagram's tree and the cited papers stay as the last taxonomy gave them until the page clears them.
interface Shown {
  tree: TreeNode[];
  papers: SurveyPaper[];
}
const NOTHING_SHOWN: Shown = { tree: [], papers: [] };

/**
 * Progress: 100 once the taxonomy or content is there, else a slow random climb below 100 while a
 * stream of the review runs (nothing climbs for a review that nothing is writing).
 */
function useAnalysisProgress(taxonomy: unknown, hasContent: boolean, uuid: string, roundId: unknown, streaming: boolean) {
  const [progress, setProgress] = useState(0);
  useEffect(() => {
    if (taxonomy || hasContent) {
      setProgress(100);
      return undefined;
    }
    setProgress(0);
    if (!streaming) return undefined;
    let timer: ReturnType<typeof setTimeout>;
    const tick = () => {
      timer = setTimeout(() => {
        setProgress((value) => Math.min(99, value + 1 + Math.floor(Math.random() * 3)));
        tick();
      }, 1000 + Math.random() * 2000);
    };
    tick();
    return () => clearTimeout(timer);
  }, [uuid, roundId, taxonomy, hasContent, streaming]);
  return [progress, setProgress] as const;
}

/** The review session's record (its share slug among others): loaded for a search review, renewed by sharing. */
function useSessionInfo(uuid: string, library: boolean) {
  const dispatch = useAppDispatch();
  const [sessionInfo, setSessionInfo] = useState<Record<string, unknown> | null>(null);

  const loadInfo = useCallback(() => {
    if (library || !uuid) return;
    dispatch(getSessionInfo({ session_uuid: uuid }))
      .unwrap()
      .then((info) => setSessionInfo((info ?? null) as Record<string, unknown> | null))
      .catch((error) => console.error(error));
  }, [dispatch, library, uuid]);

  const share = async () => {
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

  return { sessionInfo, setSessionInfo, loadInfo, share };
}

export function useSurveySession() {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const location = useLocation();
  const { uuid = '', perfectCount } = useParams();
  const library = location.pathname.includes('/app/library/survey');
  const side = surveyThunksFor(library);
  const searchSessionId = useAppSelector((state: WithSession) => state.session.search_session_id);
  const status = useAppSelector(surveyChatSelectors.getTaskStatus);

  const [lang, setLang] = useState(() => reviewLanguage(i18n.language));
  const [hasContent, setHasContent] = useState(false);
  // The lookup of the review's runs: on its way (the page shows it is loading), failed (the page
  // says so, with Retry, instead of analysing for ever) or answered.
  const [runs, setRuns] = useState<'looking' | 'failed' | 'answered'>('looking');
  const [refer, setRefer] = useState<{ visible: boolean; paper: SurveyPaper | null }>({ visible: false, paper: null });
  const guards = useRef(freshGuards());

  const { sessionInfo, setSessionInfo, loadInfo, share } = useSessionInfo(uuid, library);
  const survey = useSseSurvey();
  const history = useSseSurveyHistory();
  const [shown, setShown] = useState<Shown>(NOTHING_SHOWN);
  const content = useSurveyContent(lang);
  const { round, taxonomy, records } = content;
  const references = useMemo(() => uniqueReferences(shown.papers), [shown.papers]);

  useEffect(() => {
    dispatch(setLocation({ pathname: location.pathname, search: location.search, hash: location.hash } as never));
  }, [dispatch, location.hash, location.pathname, location.search]);

  const refreshList = useCallback(() => {
    if (library) void dispatch(side.getSessionRuns({ survey_session_uuid: uuid }));
    else void dispatch(fetchSessions({ category: SEARCH_LIST_CATEGORIES }));
  }, [dispatch, library, side, uuid]);

  // Only a new review session starts over; what it reads (the open search session, the loaders) is
  // taken as it is at that moment.
  const beginSession = useEffectEvent((id: string) => {
    dispatch(surveyChatActions.setCurrentSurveySessionId(id));
    guards.current = freshGuards();
    setHasContent(false);
    loadInfo();
    if (searchSessionId !== id) {
      setShown(NOTHING_SHOWN);
      dispatch(setSearchSessionId(id));
      refreshList();
    }
  });
  useEffect(() => {
    if (uuid) beginSession(uuid);
  }, [uuid, beginSession]);

  // The runs check runs once per review session (and again on Retry or a language change). It reads
  // the page as it is when it runs, so a new render never asks again; a failed lookup counts as done
  // until the user retries.
  const runsCheck = useEffectEvent(async (options: { lang?: string; useLatestRun?: boolean } = {}) => {
    const g = guards.current;
    if (!uuid || g.checkDone || g.checkRunning) return;
    g.checkRunning = true;
    setRuns('looking');
    try {
      const answer = await withSessionRefresh(dispatch, () => dispatch(side.getSessionRuns({ survey_session_uuid: uuid })).unwrap()).catch(
        () => null,
      );
      // The page started over meanwhile (another review session, Retry): this answer is not its own.
      if (guards.current !== g) return;
      if (answer === null) {
        g.checkDone = true;
        setRuns('failed');
        return;
      }
      setRuns('answered');
      const plan = planRun(runsOf(answer), {
        uuid,
        library,
        perfectCount,
        language: options.lang ?? reviewLanguage(i18n.language),
        useLatestRun: options.useLatestRun,
        libraryItemIds: storedLibraryItemIds,
      });
      if (plan.kind === 'replay') {
        if (!g.replayRequested) {
          setLang(plan.lang);
          g.replayRequested = true;
          history
            .sendHistoryRequest({ ...plan.request, posthogEventType: library ? 'libarayToSurveyHistory' : 'surveyHistory' })
            .catch(() => {
              g.replayRequested = false;
            });
          // The library's hand-over of chosen items is used up once the review has a run.
          if (library) dispatch(libraryHandOverActions.usedUp());
        }
      } else {
        setLang(plan.lang);
        dispatch(surveyChatActions.clearSurveySession({ sessionId: uuid }));
        if (!g.runRequested) {
          g.runRequested = true;
          survey.sendRequest({ ...plan.params, posthogEventType: library ? 'libarayToSurvey' : 'survey' }).catch(() => {
            g.runRequested = false;
          });
        }
      }
      g.checkDone = true;
    } catch (error) {
      g.checkDone = false;
      console.error(error);
    } finally {
      g.checkRunning = false;
    }
  });

  useEffect(() => {
    if (uuid) void runsCheck();
  }, [uuid, runsCheck]);

  useEffect(() => {
    if (!taxonomy) return;
    setShown({
      tree: taxonomy.taxonomy_tree ? [taxonomy.taxonomy_tree] : [],
      papers: Array.isArray(taxonomy.top_papers) ? taxonomy.top_papers : [],
    });
  }, [taxonomy]);

  useEffect(() => {
    if (records.length > 0) setHasContent(true);
  }, [records.length]);

  const streaming = survey.isLoading || history.isLoading;
  const [progress, setProgress] = useAnalysisProgress(taxonomy, hasContent, uuid, round?.id, streaming);

  const streamError = survey.error ?? history.error;
  // A run that stopped before its end, a stream that failed before any of it arrived, or one that
  // closed without a single event (a page or text in place of the stream, an empty stream).
  const interrupted = isRoundInterrupted(round) || !!streamError || survey.stopped || history.stopped;
  // A new stream failure is told once, in the window's language, and stops both streams. The
  // error's own message is the transport's or the service's raw text, so it is not what the user
  // reads; this notice takes the place of the window's network notice (the stream run claims it).
  const stopAfter = useEffectEvent((error: NonNullable<typeof streamError>) => {
    void toast.error(t(error.message === STREAM_IDLE_MESSAGE ? 'survey.streamIdle' : 'survey.error'));
    setProgress(0);
    survey.cancelRequest();
    history.cancelRequest();
  });
  useEffect(() => {
    if (streamError) stopAfter(streamError);
  }, [streamError, stopAfter]);

  const openReference = useCallback(
    (marker: string) => {
      const paper = findReference(shown.papers, marker);
      if (paper) setRefer({ visible: true, paper: referencePaper(paper, t('quickRead.noAbstract')) });
    },
    [shown.papers, t],
  );

  const startOver = () => {
    survey.reset();
    history.reset();
    dispatch(surveyChatActions.clearSurveySession({ sessionId: uuid }));
    guards.current = freshGuards();
  };

  const changeLanguage = async (next: string) => {
    void i18n.changeLanguage(next);
    setLang(next);
    try {
      const answer = await dispatch(side.updateSurveyLang({ survey_session_id: uuid, last_run_lang: next })).unwrap();
      if (!answer) return;
      survey.reset();
      history.reset();
      setShown(NOTHING_SHOWN);
      dispatch(surveyChatActions.clearSurveySession({ sessionId: uuid }));
      guards.current = freshGuards();
      await runsCheck({ lang: next, useLatestRun: false });
      loadInfo();
    } catch (error) {
      console.error(error);
    }
  };

  // Asking again after a stopped run: the session's runs are looked up afresh, as on opening.
  const retry = () => {
    startOver();
    void runsCheck({ lang });
  };

  return {
    library,
    lang,
    status,
    content: { ...content, tree: shown.tree, papers: shown.papers, references },
    progress,
    interrupted,
    runsLooking: runs === 'looking',
    runsFailed: runs === 'failed',
    sessionInfo,
    setSessionInfo,
    refer,
    closeRefer: () => setRefer({ visible: false, paper: null }),
    openReference,
    changeLanguage,
    retry,
    share,
  };
}
