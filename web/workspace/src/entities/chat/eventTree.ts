// The run tree of a deep search: one round per question, one node per run, filled from live
// stream records and from stored histories. These functions work on plain objects (or on the
// store's drafts) and are shared by the search slice and the library chat slice.
import { getEventType, getFlatErrorAndVerification, getFlatOnlyVerification } from './events';

export { getFlatErrorAndVerification, getFlatOnlyVerification };

export interface SearchEventData {
  action?: string;
  content?: unknown;
  metadata?: Record<string, unknown>;
  error?: unknown;
  [member: string]: unknown;
}

/** One agent event as the service sends it (snake_case keys). */
export interface SearchStreamEvent {
  event: string;
  name?: string;
  data?: SearchEventData;
  session_id?: string;
  session_uuid?: string;
  task_id?: unknown;
  run_id?: string;
  parent_id?: string | null;
  is_answer?: boolean;
  created_at?: number | string;
  metadata: Record<string, unknown>;
  vote?: number;
  in_library?: number;
  event_id?: number;
  [member: string]: unknown;
}

export type EventSlot = 'start' | 'end' | 'stream' | 'error' | 'cancel';

export interface EventNode {
  runId: string;
  parentId?: string;
  depth: number;
  children: EventNode[];
  start?: SearchStreamEvent;
  end?: SearchStreamEvent;
  stream?: SearchStreamEvent;
  error?: SearchStreamEvent;
  cancel?: SearchStreamEvent;
}

export type RoundSource = 'history' | 'stream' | 'human';

export interface SearchRound {
  id: string;
  rootNode: EventNode;
  createdAt: string;
  isActive: boolean;
  humanMessage?: string;
  /** Nodes with a run id in this round; keeps the run index below honest. */
  nodeCount?: number;
  /** Set when the round's stream ended without a root end; cleared by its next record. */
  settled?: boolean;
  /**
   * Set with `settled` when the stream failed or ended without its done record: the round stopped
   * before it finished, and what it shows is what arrived. Cleared with `settled`.
   */
  interrupted?: boolean;
  /**
   * Set with `interrupted` when the stream was closed on purpose (the user stopped the search) and
   * not lost: what the round shows is what arrived, and nothing failed. Cleared with `interrupted`.
   */
  stopped?: boolean;
  /** True while a live stream is filling the round and its root has not finished. */
  live?: boolean;
}

export interface ChatSessionState {
  sessionId: string;
  rounds: SearchRound[];
  currentRoundId?: string;
  tokenUsage?: Record<string, unknown>;
}

export const TaskStatus = { NOT_STARTED: 0, IN_PROGRESS: 1, COMPLETED: 2 } as const;
export type TaskStatusValue = (typeof TaskStatus)[keyof typeof TaskStatus];

/** "round_<ms>_<nine base-36 characters>_<source>". */
export function generateRoundId(source: RoundSource | string): string {
  const random = Math.random().toString(36).slice(2, 11).padEnd(9, '0');
  return `round_${Date.now()}_${random}_${source}`;
}

/** The slot a record fills: the first kind its event name holds, or null for none. */
export function slotOfEvent(name: unknown): EventSlot | null {
  const kind = getEventType(name);
  if (kind.isStartEvent) return 'start';
  if (kind.isEndEvent) return 'end';
  if (kind.isStreamEvent) return 'stream';
  if (kind.isErrorEvent) return 'error';
  if (kind.isCancelEvent) return 'cancel';
  return null;
}

export const hasParent = (record: { parent_id?: unknown }): boolean =>
  record.parent_id !== undefined && record.parent_id !== null && record.parent_id !== '';

export const isRootStart = (record: SearchStreamEvent): boolean =>
  !hasParent(record) && slotOfEvent(record.event) === 'start';

export function newRootNode(runId = ''): EventNode {
  return { runId, depth: 0, children: [] };
}

export function createRound(source: RoundSource, runId = '', extra: Partial<SearchRound> = {}): SearchRound {
  return {
    id: generateRoundId(source),
    rootNode: newRootNode(runId),
    createdAt: new Date().toISOString(),
    isActive: true,
    nodeCount: runId ? 1 : 0,
    ...extra,
  };
}

// ---- the run index ---------------------------------------------------------------------------
// Children are only ever appended, so a run's place in its round (the child indexes from the root)
// never changes. Each round keeps a map run id -> place beside the store, so a record finds its
// node in constant time instead of walking the tree. The map is a cache: it is checked against the
// round's `nodeCount` and the node it points at, and rebuilt from the tree whenever they disagree.

interface RunIndex {
  size: number;
  places: Map<string, number[]>;
}

const MAX_INDEXED_ROUNDS = 256;
const runIndexes = new Map<string, RunIndex>();

function nodeAt(root: EventNode, place: number[]): EventNode | undefined {
  let node: EventNode | undefined = root;
  for (const i of place) {
    node = node.children[i];
    if (!node) return undefined;
  }
  return node;
}

function rebuildIndex(round: SearchRound): RunIndex {
  const index: RunIndex = { size: 0, places: new Map() };
  const visit = (node: EventNode, place: number[]) => {
    if (node.runId && !index.places.has(node.runId)) {
      index.places.set(node.runId, place);
      index.size += 1;
    }
    node.children.forEach((child, i) => visit(child, [...place, i]));
  };
  visit(round.rootNode, []);
  if (round.nodeCount !== index.size) round.nodeCount = index.size;
  return index;
}

function remember(roundId: string, index: RunIndex): RunIndex {
  runIndexes.delete(roundId);
  runIndexes.set(roundId, index);
  if (runIndexes.size > MAX_INDEXED_ROUNDS) runIndexes.delete(runIndexes.keys().next().value as string);
  return index;
}

function indexOf(round: SearchRound): RunIndex {
  const index = runIndexes.get(round.id);
  if (index && index.size === round.nodeCount) return remember(round.id, index);
  return remember(round.id, rebuildIndex(round));
}

function addToIndex(round: SearchRound, runId: string, place: number[]): void {
  const index = indexOf(round);
  if (index.places.has(runId)) return;
  index.places.set(runId, place);
  index.size += 1;
  round.nodeCount = index.size;
}

/** Forgets a round's nodes: the root alone, with the given run id. */
export function resetRoundTree(round: SearchRound, runId: string): void {
  round.rootNode = newRootNode(runId);
  round.nodeCount = runId ? 1 : 0;
  round.settled = false;
  round.interrupted = false;
  round.stopped = false;
  remember(round.id, { size: round.nodeCount, places: new Map(runId ? [[runId, []]] : []) });
}

/** The node of a run anywhere in the round, root included. */
export function findNodeInTree(round: SearchRound, runId: string): EventNode | null {
  if (round.rootNode.runId === runId) return round.rootNode;
  if (!runId) return null;
  let place = indexOf(round).places.get(runId);
  let node = place ? nodeAt(round.rootNode, place) : undefined;
  if (place && node?.runId !== runId) {
    place = remember(round.id, rebuildIndex(round)).places.get(runId);
    node = place ? nodeAt(round.rootNode, place) : undefined;
  }
  return node && node.runId === runId ? node : null;
}

/** The place of a run in its round, or null. */
function placeOf(round: SearchRound, runId: string): number[] | null {
  if (round.rootNode.runId === runId) return [];
  return findNodeInTree(round, runId) ? (indexOf(round).places.get(runId) ?? null) : null;
}

/** Makes the node of a record that has none yet, in its place in the round. */
export function createTreeNode(round: SearchRound, record: SearchStreamEvent): EventNode {
  const runId = record.run_id ?? '';
  const root = round.rootNode;
  if (hasParent(record)) {
    const parentId = String(record.parent_id);
    const parentPlace = placeOf(round, parentId);
    if (parentPlace) {
      const parent = nodeAt(root, parentPlace)!;
      const node: EventNode = { runId, parentId, depth: parent.depth + 1, children: [] };
      parent.children.push(node);
      addToIndex(round, runId, [...parentPlace, parent.children.length - 1]);
      return parent.children[parent.children.length - 1];
    }
    // The parent has not reported yet: it waits as a placeholder under the root.
    const node: EventNode = { runId, parentId, depth: 1, children: [] };
    root.children.push({ runId: parentId, depth: 0, children: [node] });
    const placeholder = root.children.length - 1;
    addToIndex(round, parentId, [placeholder]);
    addToIndex(round, runId, [placeholder, 0]);
    return root.children[placeholder].children[0];
  }
  if (root.runId) {
    root.children.push({ runId, depth: 0, children: [] });
    addToIndex(round, runId, [root.children.length - 1]);
    return root.children[root.children.length - 1];
  }
  root.runId = runId;
  if (runId) addToIndex(round, runId, []);
  return root;
}

/** Fills the record's slot; streamed pieces (`metadata.steam`) are appended to the text so far. */
export function fillSlot(node: EventNode, slot: EventSlot, record: SearchStreamEvent): void {
  const previous = node[slot];
  const piece = record.data?.content;
  const sofar = previous?.data?.content;
  if (previous && record.metadata?.steam === true && typeof piece === 'string' && typeof sofar === 'string') {
    node[slot] = { ...record, data: { ...record.data, content: sofar + piece } };
  } else {
    node[slot] = record;
  }
}

/** One record into the round: its node is found or made, then its slot filled. */
export function updateTreeNodes(round: SearchRound, record: SearchStreamEvent, slot: EventSlot): void {
  const node = findNodeInTree(round, record.run_id ?? '') ?? createTreeNode(round, record);
  fillSlot(node, slot, record);
  if (round.settled) round.settled = false;
  if (round.interrupted) round.interrupted = false;
  if (round.stopped) round.stopped = false;
}

/** The run ids of the other children of the run's parent (not stored: answered on demand). */
export function siblingsOf(round: SearchRound, runId: string): string[] {
  const node = findNodeInTree(round, runId);
  if (!node || node === round.rootNode) return [];
  const place = placeOf(round, runId);
  if (!place || place.length === 0) return [];
  const parent = nodeAt(round.rootNode, place.slice(0, -1));
  // Top-level nodes and placeholder children have no recorded siblings.
  if (!parent || parent === round.rootNode || node.parentId === undefined) return [];
  return parent.children.filter((child) => child.runId !== runId).map((child) => child.runId);
}

/** Depth-first pre-order, children in order, root first. */
export function walkPreOrder(root: EventNode | null | undefined, visit: (node: EventNode) => boolean | void): void {
  if (!root) return;
  const stack: EventNode[] = [root];
  while (stack.length > 0) {
    const node = stack.pop()!;
    if (visit(node) === true) return;
    for (let i = node.children.length - 1; i >= 0; i -= 1) stack.push(node.children[i]);
  }
}

/** The shape `getFlatChildren` reads: a step's start event and its children. */
export interface FlatTreeNode {
  start?: { name?: unknown } | null;
  children?: readonly FlatTreeNode[];
}

/** Every descendant breadth-first, leaving out executor runs (their children still count). */
export function getFlatChildren<N extends FlatTreeNode>(node: N | null | undefined): N[] {
  const out: N[] = [];
  if (!node) return out;
  const queue = [...((node.children ?? []) as readonly N[])];
  for (let i = 0; i < queue.length; i += 1) {
    const current = queue[i];
    if (current.start?.name !== 'executor_agent') out.push(current);
    queue.push(...((current.children ?? []) as readonly N[]));
  }
  return out;
}

// ---- the rounds of a session -----------------------------------------------------------------

/** A session as the tree functions see it: its rounds and which of them is current. */
export interface RoundSession {
  rounds: SearchRound[];
  currentRoundId?: string;
}

export const currentRoundOf = (session: RoundSession): SearchRound | undefined =>
  session.rounds.find((round) => round.id === session.currentRoundId);

/**
 * A root start opens its round, or re-activates the round its run id already names. `rebuilt`
 * collects the rounds a replay has already cleared: given it, a replay that names an existing round
 * rebuilds that round from its items, so replaying never doubles nodes or text.
 */
export function openRound(session: RoundSession, runId: string, rebuilt?: Set<string>): void {
  const existing = session.rounds.find((round) => round.rootNode.runId === runId);
  if (existing) {
    for (const round of session.rounds) round.isActive = false;
    existing.isActive = true;
    session.currentRoundId = existing.id;
    if (rebuilt && !rebuilt.has(existing.id)) {
      rebuilt.add(existing.id);
      resetRoundTree(existing, runId);
    }
    return;
  }
  const previous = currentRoundOf(session);
  if (previous) previous.isActive = false;
  const round = createRound('history', runId);
  session.rounds.push(round);
  session.currentRoundId = round.id;
  rebuilt?.add(round.id);
}

/** The round a live stream is filling now, if any. */
export const liveRoundOf = (session: RoundSession): SearchRound | undefined =>
  session.rounds.find((round) => round.live && !hasAgentEnd(round));

/** A record into the tree of the session's current round (records of no known kind are dropped). */
export function insertIntoCurrentRound(session: RoundSession, record: SearchStreamEvent): void {
  const slot = slotOfEvent(record.event);
  if (!slot) return;
  const round = currentRoundOf(session);
  if (!round) return;
  updateTreeNodes(round, record, slot);
}

/**
 * A live stream record as the reducers take it: JSON text is parsed (text that does not parse is
 * logged and dropped), and a record without run metadata gets an empty one.
 */
export function parseStreamRecord(data: string | Partial<SearchStreamEvent>): SearchStreamEvent | null {
  let parsed: unknown = data;
  if (typeof parsed === 'string') {
    try {
      parsed = JSON.parse(parsed);
    } catch (error) {
      console.error('Failed to parse data string:', error);
      return null;
    }
  }
  if (!parsed || typeof parsed !== 'object') return null;
  const record = { ...(parsed as SearchStreamEvent) };
  if (!record.metadata || typeof record.metadata !== 'object') record.metadata = {};
  return record;
}

export const usageOf = (record: SearchStreamEvent) => record.metadata?.usage as Record<string, unknown> | undefined;

// ---- queries on a round ----------------------------------------------------------------------

/** Whether the round's root has finished (end, error or cancel), or its stream settled without one. */
export function hasAgentEnd(round: SearchRound | null | undefined): boolean {
  if (!round) return false;
  const root = round.rootNode;
  return !!(root.end || root.error || root.cancel || round.settled);
}

/** Whether the round stopped before its root finished: its stream failed or ended without its done record. */
export function isRoundInterrupted(round: SearchRound | null | undefined): boolean {
  if (!round?.interrupted) return false;
  const root = round.rootNode;
  return !(root.end || root.error || root.cancel);
}

export function shouldShowStopButton(inProgress: boolean, round: SearchRound | null | undefined): boolean {
  if (!inProgress) return false;
  if (!round) return true;
  return !hasAgentEnd(round);
}

function findFirst(round: SearchRound, runId: string, finished: (node: EventNode) => boolean): EventNode | null {
  let found: EventNode | null = null;
  walkPreOrder(round.rootNode, (node) => {
    if (node.start?.run_id === runId && finished(node)) {
      found = node;
      return true;
    }
    return false;
  });
  return found;
}

/** The finished node of a run, or the root once the whole round ended or was cancelled. */
export function findRoundHasEndByRunId(round: SearchRound | null | undefined, runId: string | null | undefined) {
  if (!round || !runId) return null;
  const node = findFirst(round, runId, (n) => !!n.end);
  if (node) return node;
  const root = round.rootNode;
  return root.end || root.cancel ? root : null;
}

export const isStreamRound = (round: SearchRound | null | undefined): boolean => !!round?.id.endsWith('stream');
export const isHumanRound = (round: SearchRound | null | undefined): boolean => !!round?.id.endsWith('human');

export function taskStatusOf(round: SearchRound | null | undefined): TaskStatusValue {
  if (!round) return TaskStatus.NOT_STARTED;
  if (hasAgentEnd(round)) return TaskStatus.COMPLETED;
  if (round.rootNode.start) return TaskStatus.IN_PROGRESS;
  return TaskStatus.NOT_STARTED;
}
