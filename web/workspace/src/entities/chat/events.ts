// Event names of the search agents' streams and walks over their run trees.

export interface EventTypeFlags {
  isStartEvent: boolean;
  isEndEvent: boolean;
  isStreamEvent: boolean;
  isErrorEvent: boolean;
  isCancelEvent: boolean;
}

/** The five kinds a run's event can report, read from the lower-cased event name. */
export function getEventType(name: unknown): EventTypeFlags {
  const lower = typeof name === 'string' ? name.toLowerCase() : '';
  return {
    isStartEvent: lower.includes('start'),
    isEndEvent: lower.includes('end'),
    isStreamEvent: lower.includes('stream'),
    isErrorEvent: lower.includes('error'),
    isCancelEvent: lower.includes('cancel'),
  };
}

/** An event that finishes its run: end, error or cancel. */
export function isTerminatingEvent(name: unknown): boolean {
  const kind = getEventType(name);
  return kind.isEndEvent || kind.isErrorEvent || kind.isCancelEvent;
}

interface WalkNode {
  start?: { name?: unknown } | null;
  error?: unknown;
  children?: WalkNode[] | null;
}

function flatDescendants<N extends WalkNode>(node: N | null | undefined, keep: (n: N) => boolean): N[] {
  const found: N[] = [];
  if (!node) return found;
  // Breadth first: a node's children in order, then theirs.
  const queue: N[] = [...((node.children ?? []) as N[])];
  for (let i = 0; i < queue.length; i += 1) {
    const current = queue[i];
    if (keep(current)) found.push(current);
    if (current.children) queue.push(...(current.children as N[]));
  }
  return found;
}

const isVerificationStart = (node: WalkNode) => node.start?.name === 'verification';

/** Every descendant whose run started as a "verification". */
export function getFlatOnlyVerification<N extends WalkNode>(node: N | null | undefined): N[] {
  return flatDescendants(node, isVerificationStart);
}

/** Every descendant that is a verification or carries an error. */
export function getFlatErrorAndVerification<N extends WalkNode>(node: N | null | undefined): N[] {
  return flatDescendants(node, (n) => isVerificationStart(n) || !!n.error);
}

/** History groups arrive as lists or as objects holding the list in `events`. */
export function processHistoryMessages<T = unknown>(messages: unknown): T[][] {
  if (!Array.isArray(messages)) return [];
  return messages.map((group) => {
    if (group && typeof group === 'object' && !Array.isArray(group) && 'events' in group) {
      return (group as { events: T[] }).events;
    }
    return group as T[];
  });
}

const currentPath = () => (typeof window === 'undefined' ? '' : window.location.pathname);

export const checkIsAppChat = (path: string = currentPath()): boolean => path.includes('/app/chat');

export const checkIsScholarQA = (path: string = currentPath()): boolean => path.includes('/app/scholar-qa');
