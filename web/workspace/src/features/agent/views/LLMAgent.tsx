// An answer step: its text as markdown inside the round's container, so citations find their round.
import type { SearchStreamEvent } from '../../../entities/chat';
import { MarkdownRenderer } from '../../../entities/markdown';
import { useCurrentRound } from '../hooks/useAgentRounds';

export function LLMAgent({ end }: { end: SearchStreamEvent }) {
  const round = useCurrentRound();
  return <MarkdownRenderer content={end.data?.content} id={round?.id} />;
}
