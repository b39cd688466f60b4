// The verified papers of every round of the open session, sorted and filtered as the page chose.
import { CheckCircleFilled, ExclamationCircleFilled, LoadingOutlined } from '@ant-design/icons';
import { Alert, Skeleton } from 'antd';
import { Fragment, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import {
  chatActions,
  chatSelectors,
  countPerfect,
  getAllVerificationContents,
  hasErrorOrVerifierAgentEnd,
  hasErrorVerifierAgent,
  isRoundInterrupted,
  jobCountsOf,
  type SearchRound,
  selectSearchVerificationRounds,
  shownVerifications,
  type StepNode,
  TaskStatus,
  taskStatusOf,
  type VerificationContent,
  type ChatReads,
  type WithChat,
} from '../../../entities/chat';
import { quickSearchActions, type WithQuickSearch } from '../../../entities/quickSearch';
import { Graph } from '../../survey';
import { useNarrow } from '@tessarka/common/narrow';
import { VerifierItem } from './VerifierItem';
import './verifier.css';
import type { WithSession } from '../../../entities/session';

const roundKey = (round: SearchRound, index: number) => round.id || round.rootNode.runId || String(index);
const roundEnded = (round: SearchRound) =>
  !!(round.rootNode.end || round.rootNode.error || round.rootNode.cancel || round.settled);

export function VerifierList({ children }: { children?: ReactNode }) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const shared = pathname.startsWith('/app/shared');
  // A narrow search session page has no side column: its relation graph goes into the round blocks.
  const graphInRounds = useNarrow() && /^\/app\/search\/[^/]+/.test(pathname);
  const rounds = useAppSelector(selectSearchVerificationRounds);
  const current = useAppSelector(chatSelectors.getCurrentRound);
  const sort = useAppSelector((state: WithChat) => state.chat.sort);
  const filters = useAppSelector((state: WithChat) => state.chat.filters);
  const selection = useAppSelector((state: WithQuickSearch) => state.quickSearch.selectedSearchResults) as string[];
  // The whole rounds (the list's rounds keep only their verification steps), for each block's counts.
  const wholeRounds = useAppSelector((state: ChatReads) => chatSelectors.getCurrentSession(state)?.rounds);
  const tokens = useAppSelector((state: ChatReads) => chatSelectors.getCurrentSession(state)?.tokenUsage);
  const mxStart = useAppSelector(chatSelectors.getCurrentMxAgentStart);
  const [startLoadTime] = useState(() => Date.now());
  const status = taskStatusOf(current);
  // A question sent and still waiting for the first line of its answer: no round of it yet.
  const sessionId = useAppSelector((state: WithSession) => state.session.search_session_id);
  const awaiting = useAppSelector((state: WithChat) => !!sessionId && !!state.chat.newSessionLoading[sessionId]);
  const waitingShown = awaiting && !shared && (status !== TaskStatus.IN_PROGRESS || !current);

  const lists = useMemo(() => shownVerifications(rounds, sort, filters), [rounds, sort, filters]);

  useEffect(() => {
    dispatch(chatActions.setVerifyCount(countPerfect(lists)));
  }, [dispatch, lists]);

  const toggle = (runId: string) =>
    dispatch(
      quickSearchActions.setSelectedSearchResults(
        selection.includes(runId) ? selection.filter((id) => id !== runId) : [...selection, runId],
      ),
    );

  const tokenTotal = Number((tokens as { total_tokens?: unknown } | undefined)?.total_tokens ?? tokens ?? 0) || 0;

  return (
    <div className="tsr-verifier-list">
      {rounds.map((round, index) => {
        const key = roundKey(round, index);
        const results = lists[index] ?? [];
        const ended = roundEnded(round);
        const interrupted = isRoundInterrupted(round);
        const isCurrent = round.id === current?.id;
        const running = status === TaskStatus.IN_PROGRESS && !ended && isCurrent;
        const tree = round as unknown as { rootNode: StepNode };
        // Each block counts its own round's steps (the open round's are the workflow panel's too).
        const jobs = jobCountsOf(wholeRounds?.find((whole) => whole.id === round.id));
        // The graph panel asks the service for a review preview itself, so it is drawn once, in the
        // first block: that block stays in place when "Search More" adds rounds, so the panel keeps its state.
        const withGraph = graphInRounds && index === 0;
        return (
          <Fragment key={key}>
            <section className="tsr-verifier-round" data-round={key}>
              <header
                className={`tsr-verifier-round__head${status !== TaskStatus.NOT_STARTED && !shared ? ' tsr-verifier-round__head--active' : ''}`}
              >
                {interrupted && (
                  <span className="tsr-verifier-round__interrupted" role="status">
                    <ExclamationCircleFilled /> {t('chat.verificationInterrupted')}
                  </span>
                )}
                {ended && !interrupted && results.length > 0 && (
                  <span>
                    <CheckCircleFilled /> {t('chat.verificationCompleted')}
                  </span>
                )}
                {!ended && !shared && (
                  <span>
                    <LoadingOutlined /> {t('chat.verificationInProgress')}
                  </span>
                )}
                <span className="tsr-verifier-round__stats">
                  <span>
                    {t('workflow.totalPapers')} <b>{jobs.total}</b>
                  </span>
                  <span>
                    {t('workflow.completePapers')} <b>{jobs.completed}</b>
                  </span>
                  <span>
                    {t('workflow.tokenCost')} <b>{tokenTotal}</b>
                  </span>
                </span>
              </header>
              {interrupted && round.humanMessage && <p className="tsr-verifier-round__question">{round.humanMessage}</p>}
              {withGraph && (
                <div className="tsr-verifier-round__graph">
                  <Graph hideLine />
                </div>
              )}
              {results.map((result, idx) => (
                <VerifierItem
                  key={`${key}-${result.nodeId}`}
                  itemKey={`${key}-${result.nodeId}`}
                  item={{ ...result, idx }}
                  startLoadTime={startLoadTime}
                  selected={selection.includes(String(result.nodeId))}
                  onToggleSelect={() => toggle(String(result.nodeId))}
                  // Nothing on a shared page acts on a selection, so its cards offer none.
                  hiddenSelected={shared}
                  currentMxAgentStart={mxStart as never}
                />
              ))}
              {results.length > 0 && hasErrorVerifierAgent(tree) && !shared && ended && (
                <Alert type="warning" showIcon message={t('search.verifier.forcedStop')} />
              )}
              {/* A search the user stopped lost no connection: the stop's own notice said what happened. */}
              {interrupted && !round.stopped && !shared && <Alert type="warning" showIcon message={t('chat.verificationInterruptedHint')} />}
              {running && <Skeleton active paragraph={{ rows: 3 }} />}
              {results.length === 0 && !running && ended && !interrupted && !shared && <p className="tsr-empty">{t('search.verifier.noResult')}</p>}
            </section>
            {children}
          </Fragment>
        );
      })}
      {waitingShown && (
        <section className="tsr-verifier-round" data-round="waiting" aria-busy="true">
          <header className="tsr-verifier-round__head tsr-verifier-round__head--active">
            <span>
              <LoadingOutlined /> {t('chat.verificationInProgress')}
            </span>
          </header>
          <Skeleton active paragraph={{ rows: 3 }} />
        </section>
      )}
    </div>
  );
}
