// Reading one round of agent steps for the step views: the answer text, the original question,
// whether the library was searched, the compact step list and its one-line summary.
import {
  type EventNode,
  findRoundHasEndByRunId,
  getFlatChildren,
  getFlatErrorAndVerification,
  hasAgentEnd,
  isRoundInterrupted,
  type SearchRound,
  walkPreOrder,
} from '../../entities/chat';

const ANSWER_AGENTS = new Set(['llm_agent', 'general_qa_agent', 'summary_agent']);

/** Depth-first (the node, then its children in order): the first node that `match` accepts. */
function findFirst(root: EventNode | null | undefined, match: (node: EventNode) => boolean): EventNode | null {
  let found: EventNode | null = null;
  walkPreOrder(root, (node) => {
    if (match(node)) {
      found = node;
      return true;
    }
    return false;
  });
  return found;
}

const isAnswerOrError = (node: EventNode) => !!node.error || ANSWER_AGENTS.has(String(node.end?.name ?? ''));

export const hasErrorAgentEnd = (root: EventNode | null | undefined): boolean => !!findFirst(root, isAnswerOrError);

export const hasErrorLLMAgent = (root: EventNode | null | undefined): boolean => !!findFirst(root, (node) => !!node.error);

function parseMaybeJson(content: unknown): unknown {
  if (typeof content !== 'string') return content;
  try {
    return JSON.parse(content);
  } catch {
    return null;
  }
}

/** Some "search" step found library chunks; a node with such an end is not searched below. */
export function checkHasRag(root: EventNode | null | undefined): boolean {
  const visit = (node: EventNode): boolean => {
    if (node.end?.name === 'search') {
      const content = parseMaybeJson(node.end.data?.content) as { search_kb?: unknown } | null;
      if (Array.isArray(content?.search_kb) && content.search_kb.length > 0) return true;
    }
    return node.children.some(visit);
  };
  return !!root && visit(root);
}

export function getLLMContent(root: EventNode | null | undefined): unknown {
  const node = findFirst(root, isAnswerOrError);
  return node?.end?.data?.content ?? '';
}

export function getStreamContent(root: EventNode | null | undefined): unknown {
  const node = findFirst(
    root,
    (n) => n.stream?.event === 'onAgentStream' && (n.stream.name === 'llm_agent' || n.stream.name === 'summary_agent'),
  );
  return node?.stream?.data?.content;
}

const QUESTION_AGENTS = new Set(['planner_agent', 'general_qa_agent', 'summary_planner']);

export function getAgentOriginalMessage(root: EventNode | null | undefined): string {
  const node = findFirst(root, (n) => QUESTION_AGENTS.has(String(n.start?.name ?? '')));
  const message = node?.start?.metadata?.original_message;
  return typeof message === 'string' ? message : '';
}

// ---- the compact step list -------------------------------------------------------------------

/** `stopped`: the step was under way when the round's stream stopped before its end. */
export type StepStatus = 'done' | 'running' | 'pending' | 'stopped';

export interface StepEntry {
  key: string;
  title: string;
  status: StepStatus;
}

export interface StepLabels {
  understandProblem: string;
  decomposeProblem: string;
  validateConditions: string;
  searchValidate: string;
}

/** A criterion of the plan: its text, else its description, else its name. */
export function criterionText(criterion: unknown): string {
  if (typeof criterion === 'string') return criterion;
  if (criterion && typeof criterion === 'object') {
    const record = criterion as { description?: unknown; name?: unknown };
    for (const value of [record.description, record.name]) {
      if (typeof value === 'string' && value) return value;
    }
  }
  return '';
}

const withAction = (label: string, action: unknown) =>
  typeof action === 'string' && action ? `${label}: ${action}` : label;

function prefixOf(node: EventNode, labels: StepLabels): string | null {
  if (node.start?.event !== 'onAgentStart') return null;
  const name = node.start.name;
  if (name === 'planner_agent' || name === 'search_planner_agent') return labels.understandProblem;
  if (name === 'executor_agent') return labels.decomposeProblem;
  return null;
}

export function buildStepList(
  round: SearchRound | null | undefined,
  criteria: readonly unknown[],
  labels: StepLabels,
): StepEntry[] {
  if (!round) return [];
  const top = round.rootNode.children;
  const entries: StepEntry[] = [];
  const statusOf = (runId: string | undefined): StepStatus => (findRoundHasEndByRunId(round, runId) ? 'done' : 'pending');

  for (const node of top) {
    const prefix = prefixOf(node, labels);
    if (prefix === null) continue;
    if (node.children.length > 0) {
      for (const child of node.children) {
        entries.push({
          key: `step-${child.runId}`,
          title: withAction(prefix, child.start?.data?.action),
          status: statusOf(child.start?.run_id),
        });
      }
    } else {
      entries.push({ key: `step-${node.runId}`, title: prefix, status: statusOf(node.start?.run_id ?? node.runId) });
    }
  }

  const verified = top.some((node) =>
    [node.end, node.cancel, node.error].some((record) => record?.name === 'search_verify_agent'),
  );
  criteria.forEach((criterion, i) => {
    const text = criterionText(criterion);
    if (!text) return;
    entries.push({
      key: `criterion-${i}`,
      title: `${labels.validateConditions}: ${text}`,
      status: verified ? 'done' : 'pending',
    });
  });

  // In a round that stopped before its end nothing runs any more: the step it was on stopped.
  const interrupted = isRoundInterrupted(round);
  for (let i = entries.length - 1; i >= 0; i -= 1) {
    if (entries[i].status === 'pending') {
      entries[i] = { ...entries[i], status: interrupted ? 'stopped' : 'running' };
      break;
    }
  }

  let lastAction: unknown;
  for (const node of top) {
    if (node.children.length === 0) continue;
    for (const child of getFlatChildren(node)) if (child.end) lastAction = child.start?.data?.action;
  }
  const touched = getFlatErrorAndVerification(round.rootNode).length > 0;
  entries.push({
    key: 'search-validate',
    title: withAction(labels.searchValidate, lastAction),
    status: !touched ? 'pending' : interrupted ? 'stopped' : hasAgentEnd(round) ? 'done' : 'running',
  });
  return entries;
}

/** The entry the bar shows: the final one once it started, else the running step, else the one before last. */
export function stepBarEntry(entries: readonly StepEntry[]): StepEntry | null {
  if (entries.length === 0) return null;
  const final = entries[entries.length - 1];
  if (final.status !== 'pending') return final;
  const running = entries.slice(0, -1).find((entry) => entry.status === 'running');
  if (running) return running;
  return entries[entries.length - 2] ?? entries[0];
}

/** The words for a round that is over: it ran to its end, or its stream stopped before it. */
export interface OutcomeLabels {
  completed: string;
  interrupted: string;
}

/**
 * What the bar's one line says: while the round runs, the step it is on (`stepBarEntry`); once it
 * is over, how it ended, so a finished or stopped run never reads as work under way.
 */
export function stepBarHeadline(
  round: SearchRound | null | undefined,
  entries: readonly StepEntry[],
  outcomes: OutcomeLabels,
): StepEntry | null {
  const step = stepBarEntry(entries);
  if (!step || !round) return step;
  if (isRoundInterrupted(round)) return { key: 'outcome', title: outcomes.interrupted, status: 'stopped' };
  if (hasAgentEnd(round)) return { key: 'outcome', title: outcomes.completed, status: 'done' };
  return step;
}

/** The one line of the bar: the title of `stepBarEntry`. */
export function stepBarText(entries: readonly StepEntry[]): string {
  return stepBarEntry(entries)?.title ?? '';
}
