// Sorting, filtering and describing the verified papers of a deep-search round. Pure functions:
// the list, the paper table and the toolbar's count share them so they never disagree.
import type { SearchFilters, SortKey } from './chatSlice';
import { getPrimaryDomain } from '../../utils/domain';
import { isSensitive, truncateText } from '../../utils/text';
import { getAllVerificationContents, isVerification, type StepNode, type VerificationContent } from './tree';

type Rec = Record<string, unknown>;

/** The paper record a verification end event carries in `data.metadata`. */
export function paperOf(result: Pick<VerificationContent, 'node'> | null | undefined): Rec {
  const metadata = result?.node?.end?.data?.metadata;
  return metadata && typeof metadata === 'object' ? (metadata as Rec) : {};
}

const errorText = (node: StepNode): unknown => {
  const error = node.error as { data?: { error?: unknown } } | undefined;
  return error?.data?.error;
};

const hasCountedError = (node: StepNode) => !!node.error && !isSensitive(errorText(node));

function firstInTree(node: StepNode | null | undefined, test: (n: StepNode) => boolean): boolean {
  if (!node) return false;
  if (test(node)) return true;
  return (node.children ?? []).some((child) => firstInTree(child, test));
}

/** Whether the round holds a verdict or an error that is not a moderation block. */
export function hasErrorOrVerifierAgentEnd(round: { rootNode?: StepNode | null } | null | undefined): boolean {
  return firstInTree(round?.rootNode, (n) => hasCountedError(n) || isVerification(n));
}

/** Whether the round holds an error that is not a moderation block (a forced stop). */
export function hasErrorVerifierAgent(round: { rootNode?: StepNode | null } | null | undefined): boolean {
  return firstInTree(round?.rootNode, hasCountedError);
}

const numberOr0 = (value: unknown): number => {
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** A year counts for sorting only when it is an integer of at least 1000. */
function sortableYear(value: unknown): number | null {
  const text = String(value ?? '').trim();
  if (!/^-?\d+$/.test(text)) return null;
  const year = Number.parseInt(text, 10);
  return year >= 1000 ? year : null;
}

const levelRank = (level: unknown): number => {
  if (level === 'perfect') return 1;
  if (level === 'partial' || level === undefined || level === null) return 2;
  return 3;
};

const stamp = (value: unknown): number => {
  if (typeof value === 'number') return value;
  const parsed = Date.parse(String(value ?? ''));
  return Number.isFinite(parsed) ? parsed : 0;
};

/** Sorts a copy (stable) by the chosen key; "general" is level, then score, then time. */
export function sortVerifierContents1<T extends VerificationContent>(results: readonly T[], sort: SortKey | string): T[] {
  const copy = [...results];
  if (sort === 'most-citations') {
    return copy.sort((a, b) => numberOr0(paperOf(b).citations) - numberOr0(paperOf(a).citations));
  }
  if (sort === 'newest') {
    return copy.sort((a, b) => {
      const ya = sortableYear(paperOf(a).year);
      const yb = sortableYear(paperOf(b).year);
      if (ya === null && yb === null) return 0;
      if (ya === null) return 1;
      if (yb === null) return -1;
      return yb - ya;
    });
  }
  return copy.sort(
    (a, b) =>
      levelRank(a.matchLevel) - levelRank(b.matchLevel) ||
      numberOr0(paperOf(b).final_score) - numberOr0(paperOf(a).final_score) ||
      stamp(a.timestamp) - stamp(b.timestamp),
  );
}

const listOf = (value: unknown): unknown[] | undefined => (Array.isArray(value) ? value : undefined);

const criterionText = (value: unknown): string =>
  value && typeof value === 'object' ? String((value as Rec).description ?? (value as Rec).name ?? '') : String(value ?? '');

/** The one filter predicate: true when the result passes the filters (an empty filter passes all). */
export function passesVerifierFilter(result: VerificationContent, filters: SearchFilters | null | undefined): boolean {
  if (!filters || Object.keys(filters).length === 0) return true;
  const years = listOf(filters.years);
  const criteria = listOf(filters.criteria);
  const relevance = listOf(filters.relevance);
  const offeredYears = listOf((filters.options as Rec | undefined)?.years) ?? [];

  if (years) {
    if (years.length === 0) return false;
    const allYears = offeredYears.length > 0 && offeredYears.every((y) => years.includes(y));
    if (!allYears && !years.includes(String(paperOf(result).year ?? ''))) return false;
  }
  if (criteria) {
    if (criteria.length === 0) return false;
    const own = (listOf(result.criteria) ?? []).map(criterionText);
    if (!own.some((c) => criteria.includes(c))) return false;
  }
  if (relevance) {
    if (relevance.length === 0) return false;
    const perfect = relevance.includes('Perfect');
    const partial = relevance.includes('Partial');
    if (perfect && partial) return true;
    const level = typeof result.matchLevel === 'string' ? result.matchLevel : '';
    if (!level) return false;
    return (perfect && level.includes('perfect')) || (partial && level.includes('partial'));
  }
  return true;
}

/** More than four authors: the first two and the last two. */
export function shortAuthors(authors: unknown): string {
  const names = String(authors ?? '')
    .split(',')
    .map((name) => name.trim())
    .filter(Boolean);
  return (names.length > 4 ? [...names.slice(0, 2), ...names.slice(-2)] : names).join(', ');
}

/** The distinct institution names of all authorships. */
export function institutionsOf(paper: Rec): string[] {
  const names: string[] = [];
  for (const authorship of listOf(paper.authorships) ?? []) {
    for (const institution of listOf((authorship as Rec | null)?.institutions) ?? []) {
      const name = (institution as Rec | null)?.display_name;
      if (typeof name === 'string' && name.trim() && !names.includes(name)) names.push(name);
    }
  }
  return names;
}

const yearText = (year: unknown): string => {
  const text = year === undefined || year === null ? '' : String(year);
  return text === '0' ? '' : text;
};

/** The information line: authors - venue, year - institutions - domain, empty parts left out. */
export function getVerifierInfo1(result: Pick<VerificationContent, 'node'>): string {
  const paper = paperOf(result);
  const authors = truncateText(shortAuthors(paper.authors), 200);
  const venue = truncateText(String(paper.venue ?? '').trim(), 100);
  const year = yearText(paper.year);
  const venueYear = [venue, year].filter(Boolean).join(', ');
  const institutions = institutionsOf(paper).join(' - ');
  const domain = getPrimaryDomain(paper.url) ?? '';
  return [authors, venueYear, institutions, domain].filter(Boolean).join(' - ');
}

/** The number of perfect results over every round's shown list. */
export const countPerfect = (lists: readonly (readonly VerificationContent[])[]): number =>
  lists.reduce((sum, list) => sum + list.filter((r) => r.matchLevel === 'perfect').length, 0);

export { yearText };

/**
 * The verified papers shown for each round, in the chosen order and through the filter: one list
 * per round (empty until the round's verifier ended or errored). The list, the table and the
 * filter badge all read this.
 */
export function shownVerifications(
  rounds: readonly unknown[],
  sort: SortKey | string,
  filters: SearchFilters | null | undefined,
): VerificationContent[][] {
  return rounds.map((round) => {
    const tree = round as { rootNode: StepNode };
    if (!hasErrorOrVerifierAgentEnd(tree)) return [];
    return sortVerifierContents1(getAllVerificationContents(tree), sort).filter((result) => passesVerifierFilter(result, filters));
  });
}

/** How many papers each round verified, whatever the filters: what the filters choose from. */
export const verifiedCountsOf = (rounds: readonly unknown[]): number[] =>
  shownVerifications(rounds, 'general', null).map((list) => list.length);

/** The filter's counts over every verified result of every round, whatever the current filters. */
export function filterCountsOf(rounds: readonly unknown[]): {
  perfect: number;
  partial: number;
  criteria: number;
  yearCounts: Record<string, number>;
} {
  const counts = { perfect: 0, partial: 0, criteria: 0, yearCounts: {} as Record<string, number> };
  for (const result of shownVerifications(rounds, 'general', null).flat()) {
    const level = typeof result.matchLevel === 'string' ? result.matchLevel : '';
    if (level.includes('perfect')) counts.perfect += 1;
    else if (level.includes('partial')) counts.partial += 1;
    if ((listOf(result.criteria) ?? []).length > 0) counts.criteria += 1;
    const year = yearText(paperOf(result).year);
    if (year) counts.yearCounts[year] = (counts.yearCounts[year] ?? 0) + 1;
  }
  return counts;
}

/** The shown text of a match level: the known levels ("perfect", "partial", any case) translated, others as sent. */
export function levelText(t: (key: string) => string, level: unknown): string {
  const text = typeof level === 'string' ? level : '';
  const known = text.toLowerCase();
  return known === 'perfect' || known === 'partial' ? t(`search.verifier.levels.${known}`) : text;
}
