// The agent's activity events as chat messages, and the merging of new messages into the list.
import type { ActivityEntry, QuestionOption } from '../../components/agentWorkspace/activity';


export type ChatRole = 'user' | 'system';
export type ChatContentType = 'text' | 'question' | 'markdown' | 'bash' | 'file' | 'thinking';

export interface ChatMessage {
  id: string;
  role: ChatRole;
  contentType: ChatContentType | string;
  content: Record<string, unknown>;
  status: 'pending' | 'sent' | 'failed';
  timestamp: number;
  sessionId?: string;
  rawData?: unknown;
  showBubble?: boolean;
  localGenerate?: boolean;
}

/** One activity event with the fields the conversation reads besides the common ones. */
export interface ActivityEvent extends ActivityEntry {
  options?: unknown;
  query?: string;
  paper_count?: number;
  command?: string;
  exit_status?: number | string;
  stdout?: string;
  stderr?: string;
  filename?: string;
  [key: string]: unknown;
}

/** How long a typed message waits for its echo in the stream before the two count as different. */
export const ECHO_WINDOW = 30_000;

const SILENT_TYPES = new Set(['task', 'repro_run', 'quorin_parse_start', 'quorin_parse_done', 'quorin_parse_error', 'context_updated']);
const SILENT_TOOLS = new Set(['Glob', 'Grep', 'Read']);
const COPY_TYPES = new Set(['copy_start', 'copy_progress', 'copy_done']);

const FILE_ICONS: Record<string, string> = {
  md: '📝',
  json: '📋',
  pdf: '📄',
  py: '🐍',
  ts: '📘',
  tsx: '📘',
  js: '📒',
  jsx: '📒',
};

export function fileIcon(name: string): string {
  const dot = name.lastIndexOf('.');
  return (dot >= 0 && FILE_ICONS[name.slice(dot + 1).toLowerCase()]) || '📄';
}

/** A text wholly wrapped in one code fence (plain, "markdown" or "md") without the fence. */
export function unwrapFence(text: string): string {
  const match = /^\s*```(?:markdown|md)?[ \t]*\r?\n([\s\S]*?)\r?\n```\s*$/.exec(text);
  return match ? match[1] : text;
}

function eventTime(event: ActivityEvent, now: number): number {
  if (typeof event.ts === 'number' && Number.isFinite(event.ts)) return event.ts;
  if (typeof event.ts === 'string') {
    const parsed = Date.parse(event.ts);
    if (!Number.isNaN(parsed)) return parsed;
    const numeric = Number(event.ts);
    if (Number.isFinite(numeric)) return numeric;
  }
  return now;
}

const str = (value: unknown): string => (typeof value === 'string' ? value : '');

export interface EventContext {
  /** The event's number in this subscription, from 0. */
  index: number;
  now: number;
  /** Translates a file mode ("created", ...) or answers null when there is no text for it. */
  fileModeLabel?: (mode: string) => string | null;
}

/** The messages one activity event adds to the conversation (often none). */
export function eventToMessages(event: ActivityEvent, { index, now, fileModeLabel }: EventContext): ChatMessage[] {
  const type = str(event.type);
  const time = eventTime(event, now);
  const id = `sse-${index}-${typeof event.ts === 'number' || typeof event.ts === 'string' ? event.ts : now}`;
  const base = { id, status: 'sent' as const, timestamp: time, rawData: event };
  const system = (contentType: ChatContentType, content: Record<string, unknown>, extra: Partial<ChatMessage> = {}): ChatMessage[] => [
    { ...base, role: 'system', contentType, content, ...extra },
  ];
  const markdown = (text: string) => (text ? system('markdown', { text }) : []);
  const input = event.detail?.toolInput ?? {};

  if (SILENT_TYPES.has(type)) return [];
  switch (type) {
    case 'user_input': {
      const text = str(event.message) || str(event.summary);
      return text ? [{ ...base, role: 'user', contentType: 'text', content: { text } }] : [];
    }
    case 'answered': {
      const answers = Object.values(event.answers ?? {}).flatMap((answer) => (Array.isArray(answer) ? answer : [answer]));
      return answers.map((answer, k) => ({
        ...base,
        id: `answered-${index}-${k}`,
        role: 'user' as const,
        contentType: 'text',
        content: { text: String(answer) },
      }));
    }
    case 'question': {
      const question = event.question;
      const record = question && typeof question === 'object' ? question : {};
      const text = (typeof question === 'string' ? question : str(record.question)) || str(event.summary);
      return system(
        'question',
        {
          question: text,
          questionId: event.questionId,
          header: str(record.header),
          options: Array.isArray(record.options) ? record.options : Array.isArray(event.options) ? event.options : [],
          multiSelect: !!record.multiSelect,
          isAnswered: false,
          selectedAnswers: [],
        },
        { showBubble: false },
      );
    }
    case 'tool': {
      const tool = str(event.toolName);
      if (tool === 'Bash') {
        const description = str(input.description) || str(event.summary);
        if (!description) return [];
        const output = event.detail?.toolResult;
        return system('bash', {
          description,
          command: str(input.command),
          output: typeof output === 'string' ? output : output === undefined || output === null ? '' : JSON.stringify(output),
        });
      }
      if (tool.includes('Write') && str(input.file_path)) {
        const path = str(input.file_path);
        const name = path.split('/').filter(Boolean).pop() || 'file';
        const mode = str(input.mode) || 'create';
        return system('file', {
          fileName: name,
          filePath: path,
          preview: str(input.content).split('\n').slice(0, 5).join('\n'),
          icon: fileIcon(name),
          label: fileModeLabel?.(mode) ?? mode,
        });
      }
      if (SILENT_TOOLS.has(tool)) return [];
      const summary = str(event.summary);
      return summary ? markdown(`🔧 **${tool}**\n${summary}`) : [];
    }
    case 'tessarka_search_start':
      return markdown(`🔍 **Deep searching** ${str(event.query)}`);
    case 'tessarka_search_done':
      if (typeof event.paper_count === 'number') return markdown(`✅ **Search complete** Found ${event.paper_count} papers`);
      return markdown(`🔗 **Search session established** ${str(event.query)}`);
    case 'tessarka_search_session':
      return markdown(`🔗 **Search session established** ${str(event.query)}`);
    case 'ssh_exec':
      return system('bash', {
        description: `SSH command execution (Exit status: ${event.exit_status ?? ''})`,
        command: str(event.command),
        output: str(event.stdout) || str(event.stderr),
      });
    case 'file_uploaded':
      return markdown(`📎 **File uploaded** ${str(event.filename)}`);
    case 'message':
      return markdown(unwrapFence(str(event.message) || str(event.summary)));
    default: {
      if (COPY_TYPES.has(type)) return markdown(str(event.message) || str(event.summary));
      const thinking = str(event.detail?.thinking);
      if (!thinking && event.toolName) return [];
      return markdown(unwrapFence(thinking || str(event.summary) || str(event.message)));
    }
  }
}

// What is known of the lists merged here, so that merging into such a list neither collects its ids
// again nor looks through it for typed messages when none waits for its echo. It passes on to the
// list made from it and leaves the old one: merging into the same old list twice (as a state update
// may be run twice) collects it anew the second time.
interface Merged {
  ids: Set<string>;
  /** Messages typed here that the stream has not echoed yet. */
  typed: number;
}
const merged = new WeakMap<ChatMessage[], Merged>();

const isTyped = (message: ChatMessage) => Boolean(message.localGenerate) && message.role === 'user';

/** The first index whose message is later than `timestamp`. */
function laterIndex(list: ChatMessage[], timestamp: number): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (list[middle].timestamp <= timestamp) low = middle + 1;
    else high = middle;
  }
  return low;
}

/**
 * Adds new messages: a streamed user message takes the place of the same text typed here less
 * than 30 s before it; other messages are added unless their id is known. Sorted by time.
 */
export function mergeMessages(current: ChatMessage[], incoming: ChatMessage[]): ChatMessage[] {
  const list = [...current];
  const known = merged.get(current);
  merged.delete(current);
  const state = known ?? { ids: new Set(list.map((message) => message.id)), typed: list.filter(isTyped).length };
  const { ids } = state;
  // A list merged here is in time order already: a new message goes in at its place (after those of
  // the same time, as a stable sort puts it). Any other list is sorted at the end.
  let ordered = known !== undefined;
  for (const message of incoming) {
    if (message.role === 'user' && !message.localGenerate && state.typed > 0) {
      const text = String(message.content.text ?? '').trim();
      const local = list.findIndex(
        (candidate) =>
          candidate.localGenerate &&
          candidate.role === 'user' &&
          String(candidate.content.text ?? '').trim() === text &&
          // Either clock may run a little ahead, so the distance counts, not its sign.
          Math.abs(message.timestamp - candidate.timestamp) < ECHO_WINDOW,
      );
      if (local >= 0) {
        ids.delete(list[local].id);
        list[local] = { ...list[local], id: message.id, timestamp: message.timestamp, status: 'sent', localGenerate: false };
        ids.add(message.id);
        state.typed -= 1;
        ordered = false;
        continue;
      }
    }
    if (ids.has(message.id)) continue;
    ids.add(message.id);
    if (isTyped(message)) state.typed += 1;
    if (ordered && list.length > 0 && list[list.length - 1].timestamp > message.timestamp) list.splice(laterIndex(list, message.timestamp), 0, message);
    else list.push(message);
  }
  if (!ordered) list.sort((a, b) => a.timestamp - b.timestamp);
  merged.set(list, state);
  return list;
}
