// How one round of a deep search stands, in the words the result list and the paper table share:
// its status line (searching, completed or interrupted, with the round's counts), the note of a
// search whose connection ended early, and the notice for filters that hide every paper.
import { CheckCircleFilled, ExclamationCircleFilled, LoadingOutlined } from '@ant-design/icons';
import { Alert, Button } from 'antd';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import {
  chatActions,
  chatSelectors,
  isRoundInterrupted,
  jobCountsOf,
  type ChatReads,
  type SearchRound,
} from '../../../entities/chat';

export const roundEnded = (round: SearchRound) =>
  !!(round.rootNode.end || round.rootNode.error || round.rootNode.cancel || round.settled);

export interface RoundStatusLineProps {
  round: SearchRound;
  /** Whether the round verified any paper, whether or not the filters show it. */
  verified: boolean;
  /** The highlighted form, once the session's current round has started. */
  active: boolean;
  /** A shared page reads a finished session: it shows no "Searching...". */
  shared?: boolean;
}

/** The round's status and counts: "Searching...", "Search Completed" or "Search interrupted". */
export function RoundStatusLine({ round, verified, active, shared = false }: RoundStatusLineProps) {
  const { t } = useTranslation();
  // The whole round (the list's rounds keep only their verification steps), for its counts.
  const whole = useAppSelector((state: ChatReads) => chatSelectors.getCurrentSession(state)?.rounds.find((r) => r.id === round.id));
  const tokens = useAppSelector((state: ChatReads) => chatSelectors.getCurrentSession(state)?.tokenUsage);
  const ended = roundEnded(round);
  const interrupted = isRoundInterrupted(round);
  const jobs = jobCountsOf(whole);
  const tokenTotal = Number((tokens as { total_tokens?: unknown } | undefined)?.total_tokens ?? tokens ?? 0) || 0;
  return (
    <header className={`tsr-verifier-round__head${active ? ' tsr-verifier-round__head--active' : ''}`}>
      {interrupted && (
        <span className="tsr-verifier-round__interrupted" role="status">
          <ExclamationCircleFilled /> {t('chat.verificationInterrupted')}
        </span>
      )}
      {ended && !interrupted && verified && (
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
  );
}

/** An interrupted round that got no answer at all shows the question it was asked. */
export function InterruptedQuestion({ round }: { round: SearchRound }) {
  if (!isRoundInterrupted(round) || !round.humanMessage) return null;
  return <p className="tsr-verifier-round__question">{round.humanMessage}</p>;
}

/**
 * An interrupted round's note that the connection ended before the search finished; a search the
 * user stopped lost no connection, and the stop's own notice said what happened.
 */
export function InterruptedNote({ round }: { round: SearchRound }) {
  const { t } = useTranslation();
  if (!isRoundInterrupted(round) || round.stopped) return null;
  return <Alert type="warning" showIcon message={t('chat.verificationInterruptedHint')} />;
}

/** The round verified papers and the chosen filters hide them all: say so, and offer to clear them. */
export function FilteredOut() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  return (
    <div className="tsr-filtered-out" role="status">
      <span>{t('search.verifier.noneMatchFilters')}</span>
      <Button size="small" onClick={() => dispatch(chatActions.clearFilters())}>
        {t('search.verifier.clearFilters')}
      </Button>
    </div>
  );
}
