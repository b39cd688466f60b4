// From a click on a reference icon to the reference it names: the round it sits in, the kind of
// search that round ran, and the list of references that search produced.
import { walkPreOrder } from '../chat';

interface RefEvent {
  event?: string;
  name?: string;
  data?: { content?: unknown };
  metadata?: Record<string, unknown>;
}

export interface RefNode {
  runId: string;
  children: RefNode[];
  start?: RefEvent;
  end?: RefEvent;
}

export interface RefRound {
  id: string;
  rootNode: RefNode;
}

export interface ReferenceRecord {
  id: number;
  chunk_id?: unknown;
  doc_id?: unknown;
  url?: unknown;
  source_path?: unknown;
  title?: unknown;
}

const ROUND_SUFFIXES = ['_human', '_stream', '_history'];

/** The nearest round container's id from the element upwards, or null. */
export function findNodeId(element: Element | null): string | null {
  for (let current = element; current; current = current.parentElement) {
    const id = current.id;
    if (id && ROUND_SUFFIXES.some((suffix) => id.endsWith(suffix))) return id;
  }
  return null;
}

function parsed(content: unknown): unknown {
  if (typeof content !== 'string') return content;
  try {
    return JSON.parse(content);
  } catch {
    return null;
  }
}

function collectEnds(root: RefNode, keep: (end: RefEvent) => boolean): unknown[] {
  const contents: unknown[] = [];
  walkPreOrder(root as never, (node) => {
    const end = (node as unknown as RefNode).end;
    if (end && keep(end)) contents.push(parsed(end.data?.content));
  });
  return contents;
}

export const traverseEndNode = (root: RefNode) => collectEnds(root, (end) => end.event === 'onToolEnd');

export const traverseRankToolEndNode = (root: RefNode) =>
  collectEnds(root, (end) => end.event === 'onToolEnd' && end.name === 'reranker');

export type SearchKind = 'kb' | 'scholar' | 'web';

export function findCitationNodeById(rounds: readonly RefRound[], roundId: string) {
  const round = rounds.find((r) => r.id === roundId);
  const start = round?.rootNode.start;
  if (!round || !start || start.event !== 'onAgentStart' || start.name !== 'mx_agent') return null;
  const metadata = start.metadata ?? {};
  if (metadata.search_kb === true) return { kind: 'kb' as SearchKind, contents: traverseEndNode(round.rootNode), metadata };
  if (metadata.search_scholar === true) return { kind: 'scholar' as SearchKind, contents: [] as unknown[], metadata };
  if (metadata.search_web === true)
    return { kind: 'web' as SearchKind, contents: traverseRankToolEndNode(round.rootNode), metadata };
  return null;
}

export const getAllCitationNodeById = findCitationNodeById;

const asRecord = (value: unknown): Record<string, unknown> =>
  value && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : {};

/** Library search entries as reference records; entries without any id are left out. */
export function getAnnotationMap(entries: readonly unknown[]): ReferenceRecord[] {
  const out: ReferenceRecord[] = [];
  for (const raw of entries) {
    const entry = asRecord(raw);
    const detail = asRecord(entry.document_detail);
    if (entry.id === undefined && entry.chunk_id === undefined && detail.id === undefined) continue;
    const record: ReferenceRecord = { id: Number(entry.id) + 1, chunk_id: entry.chunk_id, doc_id: detail.id };
    if (entry.url !== undefined) record.url = entry.url;
    if (detail.source_path !== undefined) record.source_path = detail.source_path;
    if (detail.title !== undefined) record.title = detail.title;
    out.push(record);
  }
  return out;
}

export function referenceList(kind: SearchKind, contents: readonly unknown[]): ReferenceRecord[] {
  if (kind === 'kb') {
    return getAnnotationMap(contents.flatMap((content) => {
      const list = asRecord(content).search_kb;
      return Array.isArray(list) ? list : [];
    }));
  }
  return contents
    .flatMap((content) => (Array.isArray(content) ? content : []))
    .map((entry) => ({ ...asRecord(entry), id: Number(asRecord(entry).id) + 1 }) as ReferenceRecord);
}
