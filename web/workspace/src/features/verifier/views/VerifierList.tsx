// The verified papers of every round of the open session, sorted and filtered as the page chose.
import { LoadingOutlined } from '@ant-design/icons';
import { Alert, Skeleton } from 'antd';
import { Fragment, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import {
  chatActions,
  chatSelectors,
  countPerfect,
  hasErrorVerifierAgent,
  isRoundInterrupted,
  type SearchRound,
  selectSearchVerificationRounds,
  shownVerifications,
  type StepNode,
  TaskStatus,
  taskStatusOf,
  verifiedCountsOf,
  type WithChat,
} from '../../../entities/chat';
import { quickSearchActions, type WithQuickSearch } from '../../../entities/quickSearch';
import { Graph } from '../../survey';
import { useNarrow } from '@tessarka/common/narrow';
import { FilteredOut, InterruptedNote, InterruptedQuestion, roundEnded, RoundStatusLine } from './RoundStatus';
import { VerifierItem } from './VerifierItem';
import './verifier.css';
import type { WithSession } from '../../../entities/session';

const roundKey = (round: SearchRound, index: number) => round.id || round.rootNode.runId || String(index);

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
  const mxStart = useAppSelector(chatSelectors.getCurrentMxAgentStart);
  const [startLoadTime] = useState(() => Date.now());
  const status = taskStatusOf(current);
  // A question sent and still waiting for the first line of its answer: no round of it yet.
  const sessionId = useAppSelector((state: WithSession) => state.session.search_session_id);
  const awaiting = useAppSelector((state: WithChat) => !!sessionId && !!state.chat.newSessionLoading[sessionId]);
  const waitingShown = awaiting && !shared && (status !== TaskStatus.IN_PROGRESS || !current);

  const lists = useMemo(() => shownVerifications(rounds, sort, filters), [rounds, sort, filters]);
  // How many papers each round verified before the filters, to tell "the filters hide them" apart
  // from "nothing was found".
  const verifiedCounts = useMemo(() => verifiedCountsOf(rounds), [rounds]);

  useEffect(() => {
    dispatch(chatActions.setVerifyCount(countPerfect(lists)));
  }, [dispatch, lists]);

  const toggle = (runId: string) =>
    dispatch(
      quickSearchActions.setSelectedSearchResults(
        selection.includes(runId) ? selection.filter((id) => id !== runId) : [...selection, runId],
      ),
    );

  return (
    <div className="tsr-verifier-list">
      {rounds.map((round, index) => {
        const key = roundKey(round, index);
        const results = lists[index] ?? [];
        const verified = (verifiedCounts[index] ?? 0) > 0;
        const ended = roundEnded(round);
        const interrupted = isRoundInterrupted(round);
        const isCurrent = round.id === current?.id;
        const running = status === TaskStatus.IN_PROGRESS && !ended && isCurrent;
        const tree = round as unknown as { rootNode: StepNode };
        // The graph panel asks the service for a review preview itself, so it is drawn once, in the
        // first block: that block stays in place when "Search More" adds rounds, so the panel keeps its state.
        const withGraph = graphInRounds && index === 0;
        return (
          <Fragment key={key}>
            <section className="tsr-verifier-round" data-round={key}>
              {/* Each block counts its own round's steps (the open round's are the workflow panel's too). */}
              <RoundStatusLine round={round} verified={verified} active={status !== TaskStatus.NOT_STARTED && !shared} shared={shared} />
              <InterruptedQuestion round={round} />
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
              {!shared && <InterruptedNote round={round} />}
              {running && <Skeleton active paragraph={{ rows: 3 }} />}
              {verified && results.length === 0 && <FilteredOut />}
              {!verified && !running && ended && !interrupted && !shared && <p className="tsr-empty">{t('search.verifier.noResult')}</p>}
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
