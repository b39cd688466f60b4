// The task of a deep-search round (queries and criteria), read from its search-and-verify step,
// and the edits the task panel makes to it. Pure functions.
import { extractJsonFromMarkdown } from '../agent';
import { getFlatChildren, type FlatTreeNode } from '../../entities/chat';
import type { SearchPlan } from '../tasks';

type Rec = Record<string, unknown>;

export interface Criterion {
  description: string;
  name: string;
  weight?: number;
  type?: string;
  [member: string]: unknown;
}

export const MAX_ITEM_LENGTH = 100;
export const VISIBLE_ITEMS = 3;

interface NodeLike {
  start?: { name?: unknown } | null;
  end?: { name?: unknown; data?: { content?: unknown; metadata?: unknown } | null; metadata?: unknown } | null;
  error?: { name?: unknown } | null;
  cancel?: { name?: unknown } | null;
  children?: NodeLike[];
}

const asRecord = (value: unknown): Rec => (value && typeof value === 'object' && !Array.isArray(value) ? (value as Rec) : {});

/** The first top-level node whose end, cancel or error event is the search-and-verify step. */
export function findVerifyAgentNode<N extends NodeLike>(nodes: readonly N[] | null | undefined): N | null {
  return (
    (nodes ?? []).find((node) =>
      [node.end, node.cancel, node.error].some((event) => event?.name === 'search_verify_agent'),
    ) ?? null
  );
}

/** A criterion as a record; a plain text reads as a criterion of weight 1. */
export function readCriterion(value: unknown): Criterion {
  if (typeof value === 'string') return { description: value, name: value, weight: 1 };
  const record = asRecord(value);
  return { ...record, description: String(record.description ?? ''), name: String(record.name ?? record.description ?? '') } as Criterion;
}

export const queryText = (value: unknown): string =>
  typeof value === 'string' ? value : typeof asRecord(value).task === 'string' ? String(asRecord(value).task) : '';

export const criterionText = (value: unknown): string => readCriterion(value).description;

/** The task of the verify-agent node; an unreadable content gives empty lists. */
export function planFromNode(node: NodeLike | null, fallbackQuery = ''): SearchPlan | null {
  if (!node) return null;
  const end = node.end;
  const raw = end?.data?.content;
  const content = asRecord(typeof raw === 'string' ? extractJsonFromMarkdown(raw) : raw);
  const meta = asRecord(content.metadata);
  const tasks = Array.isArray(content.tasks) ? content.tasks : [];
  const criteria = Array.isArray(meta.criteria) ? meta.criteria : [];
  const query = [meta.original_query, meta.original_message, content.original_query, asRecord(end?.metadata).original_message].find(
    (value) => typeof value === 'string' && value !== '',
  );
  return {
    search_queries: tasks.map(queryText),
    criteria: criteria.map(readCriterion),
    original_query: typeof query === 'string' ? query : fallbackQuery,
  };
}

const listJson = (value: unknown) => JSON.stringify(Array.isArray(value) ? value : []);

export type EditedType = 'edit_all' | 'edit_criteria' | 'edit_query' | null;

export function editedTypeOf(origin: SearchPlan, current: SearchPlan): EditedType {
  const criteria = listJson(origin.criteria) !== listJson(current.criteria);
  const queries = listJson(origin.search_queries) !== listJson(current.search_queries);
  if (criteria && queries) return 'edit_all';
  if (criteria) return 'edit_criteria';
  if (queries) return 'edit_query';
  return null;
}

/** Whether `text` equals another item of the list (trimmed, any case), ignoring the item at `ignore`. */
export function isDuplicate(texts: readonly string[], text: string, ignore?: number): boolean {
  const wanted = text.trim().toLowerCase();
  return texts.some((item, i) => i !== ignore && item.trim().toLowerCase() === wanted);
}

/** The weight of an added criterion: the highest in the list (missing counts as 1), else 1. */
export function nextWeight(criteria: readonly unknown[]): number {
  if (criteria.length === 0) return 1;
  return Math.max(...criteria.map((c) => {
    const weight = readCriterion(c).weight;
    return typeof weight === 'number' && Number.isFinite(weight) ? weight : 1;
  }));
}

/** An input cut to the dialog's limit, and whether it was cut. */
export function cutToLimit(text: string): { text: string; cut: boolean } {
  const chars = Array.from(text);
  return chars.length > MAX_ITEM_LENGTH ? { text: chars.slice(0, MAX_ITEM_LENGTH).join(''), cut: true } : { text, cut: false };
}

export const replaceQuery = (list: readonly unknown[], index: number, text: string) =>
  list.map((item, i) => (i === index ? text : item));
export const replaceCriterion = (list: readonly unknown[], index: number, text: string) =>
  list.map((item, i) => (i === index ? { ...readCriterion(item), description: text } : item));
export const addCriterion = (list: readonly unknown[], text: string) => [
  ...list,
  { description: text, name: text, weight: nextWeight(list) },
];
export const removeAt = (list: readonly unknown[], index: number) => list.filter((_, i) => i !== index);

export type StageStatus = 'pending' | 'loading' | 'done';

/** Status icons of the three stages of a search round. */
export function stageStatuses(nodes: readonly NodeLike[], roundEnded: boolean): [StageStatus, StageStatus, StageStatus] {
  const done = !!findVerifyAgentNode(nodes);
  const started = nodes.some((node) => node.start?.name === 'search_verify_agent');
  const first: StageStatus = nodes.length === 0 || !started ? 'pending' : done ? 'done' : 'loading';
  const second: StageStatus = done ? 'done' : 'pending';
  const third: StageStatus = !done ? 'pending' : roundEnded ? 'done' : 'loading';
  return [first, second, third];
}

/** The short path of a session once its slug is known: base-62 id of a UUID, then the slug. */
export function shortSessionPath(routeId: string, slug: string, toBase62: (uuid: string) => string, isUuid: (id: string) => boolean) {
  const id = isUuid(routeId) ? toBase62(routeId) : routeId;
  return `/app/search/${encodeURIComponent(id)}/${encodeURIComponent(slug)}`;
}

/** The last two ended nodes below the top-level nodes that have children. */
export function lastEndedSteps<N extends FlatTreeNode & { end?: unknown }>(nodes: readonly N[]): N[] {
  const ended = nodes.filter((n) => (n.children ?? []).length > 0).flatMap((n) => getFlatChildren(n)).filter((n) => !!n.end);
  return ended.slice(-2);
}

/**
 * Where the panel's selection goes while the user has picked nothing, from the latest node back:
 * the last query once the search-and-verify step has ended, the search stage once the executor has
 * started; null leaves the selection as it is.
 */
export function followedSelection(nodes: readonly NodeLike[], queryCount: number): { nodeIndex: 1; childIndex: number | null } | null {
  for (let i = nodes.length - 1; i >= 0; i -= 1) {
    const node = nodes[i];
    if (findVerifyAgentNode([node]) && node.end) return { nodeIndex: 1, childIndex: queryCount > 0 ? queryCount - 1 : null };
    if (node.start?.name === 'executor_agent') return { nodeIndex: 1, childIndex: null };
  }
  return null;
}

/** The session's slug, once its step has ended with one (as JSON text or an object). */
export function sessionSlugOf(nodes: readonly NodeLike[]): string | null {
  const slugNode = nodes.find((node) => node.start?.name === 'slug_agent' && node.end);
  const content = slugNode?.end?.data?.content;
  const parsed = (typeof content === 'string' ? extractJsonFromMarkdown(content) : content) as { slug?: unknown } | null | undefined;
  return typeof parsed?.slug === 'string' && parsed.slug ? parsed.slug : null;
}
