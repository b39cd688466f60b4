// What the session page computes from its rounds: the criteria texts and the canonical address of a
// session route (the shown papers come from the verifier feature's one list).
import { criterionText } from '../agent';

export const agentCriteriaTexts = (criteria: readonly unknown[]): string[] =>
  criteria.map(criterionText).filter((text) => text !== '');


/** The canonical session address for a path, or null when the path already is canonical (or no session path). */
export function canonicalSessionPath(pathname: string, uuid: string | undefined, slug: string | undefined): string | null {
  if (!pathname.startsWith('/app/search') || !uuid) return null;
  const canonical = `/app/search/${uuid}${slug ? `/${slug}` : ''}`;
  return canonical === pathname ? null : canonical;
}
