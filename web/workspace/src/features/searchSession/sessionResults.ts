// What the session page computes from its rounds: the verified rows of every round in order, the
// criteria texts, and the canonical address of a session route.
import { criterionText } from '../agent/agentTree';
import { getFlatOnlyVerification, type EventNode, type SearchRound } from '../chat/eventTree';

export const agentCriteriaTexts = (criteria: readonly unknown[]): string[] =>
  criteria.map(criterionText).filter((text) => text !== '');

/** Every ended verification of every round, in round order. */
export function verifiedRows(rounds: readonly SearchRound[]): EventNode[] {
  return rounds.flatMap((round) => getFlatOnlyVerification(round.rootNode).filter((node) => !!node.end));
}

/** The canonical session address for a path, or null when the path already is canonical (or no session path). */
export function canonicalSessionPath(pathname: string, uuid: string | undefined, slug: string | undefined): string | null {
  if (!pathname.startsWith('/app/search') || !uuid) return null;
  const canonical = `/app/search/${uuid}${slug ? `/${slug}` : ''}`;
  return canonical === pathname ? null : canonical;
}
