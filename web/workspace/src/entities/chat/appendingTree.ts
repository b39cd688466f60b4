// The run tree of the library chat: like the search tree (eventTree.ts) one node per run, but every
// root start opens a round of its own, a node keeps the run ids of its siblings, and each record
// for a slot that already holds one is merged into it (text pieces appended).
import { generateRoundId, slotOfEvent, type EventSlot } from './eventTree';

export interface StreamEvent {
  event?: string;
  name?: string;
  data?: { action?: unknown; content?: unknown; metadata?: unknown; error?: unknown; [key: string]: unknown };
  session_id?: string;
  session_uuid?: string;
  run_id?: string;
  parent_id?: string;
  is_answer?: boolean;
  created_at?: unknown;
  metadata?: Record<string, unknown>;
  [key: string]: unknown;
}

export interface AppendingNode {
  runId: string;
  parentId?: string;
  depth: number;
  children: AppendingNode[];
  siblings: string[];
  start?: StreamEvent;
  end?: StreamEvent;
  stream?: StreamEvent;
  error?: StreamEvent;
  cancel?: StreamEvent;
}

export interface AppendingRound {
  id: string;
  rootNode: AppendingNode;
  createdAt: string;
  isActive: boolean;
  humanMessage?: string;
}

export interface AppendingSession {
  sessionId: string;
  rounds: AppendingRound[];
  currentRoundId?: string;
  tokenUsage?: unknown;
}

const emptyNode = (runId: string, depth = 0): AppendingNode => ({ runId, depth, children: [], siblings: [] });

export const currentAppendingRound = (session: AppendingSession) =>
  session.rounds.find((round) => round.id === session.currentRoundId);

export function findAppendingNode(node: AppendingNode, runId: string): AppendingNode | undefined {
  if (node.runId === runId) return node;
  for (const child of node.children) {
    const found = findAppendingNode(child, runId);
    if (found) return found;
  }
  return undefined;
}

function nodeFor(round: AppendingRound, record: StreamEvent): AppendingNode {
  const runId = String(record.run_id ?? '');
  const existing = findAppendingNode(round.rootNode, runId);
  if (existing) return existing;
  const parentId = record.parent_id ? String(record.parent_id) : '';
  const root = round.rootNode;
  if (parentId) {
    const parent = findAppendingNode(root, parentId);
    if (parent) {
      const node: AppendingNode = { ...emptyNode(runId, parent.depth + 1), parentId };
      parent.children.push(node);
      for (const child of parent.children) {
        child.siblings = parent.children.filter((other) => other !== child).map((other) => other.runId);
      }
      return node;
    }
    const node: AppendingNode = { ...emptyNode(runId, 1), parentId };
    root.children.push({ ...emptyNode(parentId, 0), children: [node] });
    return node;
  }
  if (root.runId) {
    const node = emptyNode(runId, 0);
    root.children.push(node);
    return node;
  }
  root.runId = runId;
  return root;
}

/** Puts a record into the current round, appending each streamed piece to what its slot holds. */
function fillCurrentRound(session: AppendingSession, record: StreamEvent, slot: EventSlot) {
  const round = currentAppendingRound(session);
  if (!round) return;
  const node = nodeFor(round, record);
  const held = node[slot];
  if (!held) {
    node[slot] = record;
    return;
  }
  const data = { ...(held.data ?? {}) };
  const next = record.data?.content;
  data.content = typeof next === 'string' ? `${typeof data.content === 'string' ? data.content : ''}${next}` : next;
  data.action = record.data?.action;
  data.metadata = record.data?.metadata;
  data.error = record.data?.error;
  node[slot] = {
    ...held,
    data,
    is_answer: record.is_answer,
    created_at: record.created_at,
    metadata: record.metadata,
  };
}

/** A new round, made current; the one current so far is no longer active. */
export function pushAppendingRound(session: AppendingSession, source: string, runId: string, humanMessage?: string) {
  const current = currentAppendingRound(session);
  if (current) current.isActive = false;
  const round: AppendingRound = {
    id: generateRoundId(source),
    rootNode: emptyNode(runId),
    ...(humanMessage === undefined ? {} : { humanMessage }),
    createdAt: new Date().toISOString(),
    isActive: true,
  };
  session.rounds.push(round);
  session.currentRoundId = round.id;
}

/** One record into the session: a root start opens a round, then the record fills its slot. */
export function applyAppendingRecord(session: AppendingSession, record: StreamEvent, source: 'stream' | 'history') {
  const slot = slotOfEvent(record.event);
  if (slot === 'start' && !record.parent_id) pushAppendingRound(session, source, String(record.run_id ?? ''));
  session.tokenUsage = record.metadata?.usage;
  if (slot) fillCurrentRound(session, record, slot);
}

/** Whether a round of the session already holds the record's slot (a history imported again). */
export function holdsRecord(session: AppendingSession, record: StreamEvent): boolean {
  const slot = slotOfEvent(record.event);
  const runId = String(record.run_id ?? '');
  return !!slot && session.rounds.some((round) => findAppendingNode(round.rootNode, runId)?.[slot]);
}
