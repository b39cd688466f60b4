// Above the paper table, the current round as the result list shows it: its status line and counts,
// and for an interrupted round its question and note. The table holds every round's papers, so it
// speaks for the round under way (the last one).
import { useAppSelector } from '../../../store/hooks';
import { chatSelectors, type SearchRound, TaskStatus } from '../../../entities/chat';
import { InterruptedNote, InterruptedQuestion, RoundStatusLine } from '../../verifier';

export function TableRoundStatus({ rounds, verifiedCounts }: { rounds: readonly SearchRound[]; verifiedCounts: readonly number[] }) {
  const current = useAppSelector(chatSelectors.getCurrentRound);
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const index = rounds.findIndex((round) => round.id === current?.id);
  const at = index >= 0 ? index : rounds.length - 1;
  const round = rounds[at];
  if (!round) return null;
  return (
    <div className="tsr-table-round-status">
      <RoundStatusLine round={round} verified={(verifiedCounts[at] ?? 0) > 0} active={taskStatus !== TaskStatus.NOT_STARTED} />
      <InterruptedQuestion round={round} />
      <InterruptedNote round={round} />
    </div>
  );
}
