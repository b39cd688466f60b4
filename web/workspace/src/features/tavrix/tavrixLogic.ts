// The reproduction workflow record and the pure rules the reproduction screens follow: history
// entries, plan progress, upload limits, the prompt sent to the agent, the run's phases, the GPU
// shown, and the chat built from the activity log.

import type {
  ActivityEntry as AgentActivityEntry,
  QuestionObject,
  QuestionOption,
} from '../../components/agentWorkspace/activity';
import { AGENT_REPLY_LANGUAGE } from '../../i18n/locales/zh/requestWords';
import { isHttpAddress } from '../../utils/url';


export type RunStatus = 'pending' | 'running' | 'paused' | 'done' | 'failed' | null;

export interface TavrixGpuConfig {
  gpu_name_set?: string[];
  image_uuid?: string;
  gpu_num?: number;
  cuda_v?: number;
}

export interface TavrixContainer {
  gpu_name?: string;
  info?: { proxy_host?: string; ssh_command?: string; root_password?: string };
}

export interface TavrixWorkflow {
  workflowId: string;
  workflowType?: string;
  title?: string;
  createdAt?: string;
  planStatus?: string | null;
  gpuStatus?: string | null;
  runStatus?: RunStatus;
  plan?: string | null;
  planTask?: { id?: string; createdAt?: string } | null;
  gpuConfig?: TavrixGpuConfig | null;
  gpuTask?: { context?: { confirmedConfig?: TavrixGpuConfig } | null; output?: { gpuConfig?: TavrixGpuConfig } | null } | null;
  runTask?: { id?: string; context?: { deployment?: { containers?: TavrixContainer[] } } | null } | null;
  gpuhubCatalog?: {
    gpus?: { name: string; chip_corp?: string; cpu_arch?: string; idle?: number; total?: number }[];
    publicImages?: { image_uuid: string; key?: string; image_name?: string }[];
    privateImages?: { image_uuid: string; image_name?: string }[];
  } | null;
  literatureTask?: { createdAt?: string } | null;
  documentUrls?: string[];
}

export type HistoryStatus = 'pending' | 'completed' | 'failed' | 'paused' | 'running';

export interface HistoryProject {
  id: string;
  title: string;
  status: HistoryStatus;
  gpu?: string;
  date?: string;
}

const datePart = (text: unknown) => (typeof text === 'string' && text ? text.split('T')[0] : undefined);

/** One history row of a workflow. */
export function convertWorkflowToProject(workflow: TavrixWorkflow): HistoryProject {
  let status: HistoryStatus;
  if (workflow.workflowType === 'tavrix' && 'runStatus' in workflow) {
    const run = workflow.runStatus;
    if (run == null && workflow.planStatus === 'done') status = 'pending';
    else if (run === 'done') status = 'completed';
    else if (run === 'failed') status = 'failed';
    else if (run === 'paused') status = 'paused';
    else status = 'running';
  } else if (workflow.planStatus === 'done') status = 'completed';
  else if (workflow.planStatus === 'failed') status = 'failed';
  else status = 'running';
  const gpu = workflow.gpuTask?.output?.gpuConfig?.gpu_name_set?.[0] ?? workflow.gpuConfig?.gpu_name_set?.[0];
  return {
    id: workflow.workflowId,
    title: workflow.title || 'Untitled Experiment',
    status,
    gpu,
    date: datePart(workflow.literatureTask?.createdAt) ?? datePart(workflow.planTask?.createdAt),
  };
}

/**
 * Estimated plan progress in whole percent: 90 after nine minutes, then creeping towards 99 without
 * reaching it (for very long waits the curve rounds to 99 in floating point, so 98 is the ceiling).
 */
export function planProgress(createdAt: string, now: number): number {
  const minutes = (now - Date.parse(createdAt)) / 60_000;
  if (!(minutes > 0)) return 0;
  const value = minutes <= 9 ? Math.min((minutes / 9) * 90, 90) : 90 + 9 * (1 - Math.exp(-(minutes - 9) / 5));
  return Math.min(Math.floor(value), 98);
}

export const MAX_FILES = 3;
export const MAX_FILE_BYTES = 100 * 1024 * 1024;
export const ACCEPTED_EXTENSIONS = '.pdf,.doc,.docx,.txt,.md,.csv,.xlsx,.xls,.zip,.tar.gz';

/** Why a batch of files is refused: too many for the free places, or one too large. */
export function uploadRefusal(listed: number, batch: { size: number }[]): 'tooMany' | 'tooLarge' | null {
  const free = MAX_FILES - listed;
  if (free <= 0 || batch.length > free) return 'tooMany';
  if (batch.some((file) => file.size >= MAX_FILE_BYTES)) return 'tooLarge';
  return null;
}

/** The instructions as sent to the agent, with the answer language appended. */
export function buildUserPrompt(instructions: string, language: string): string {
  const tail = language === 'en' ? AGENT_REPLY_LANGUAGE.en : AGENT_REPLY_LANGUAGE.zh;
  return `${instructions}\n      ${tail}`;
}

export type ExperimentStatus = 'idle' | 'running' | 'completed' | 'failed' | 'paused';

export function experimentStatus(runStatus: RunStatus | undefined): ExperimentStatus {
  if (runStatus === 'running') return 'running';
  if (runStatus === 'done') return 'completed';
  if (runStatus === 'failed') return 'failed';
  if (runStatus === 'paused') return 'paused';
  return 'idle';
}

export type PhaseState = 'waiting' | 'active' | 'completed' | 'failed';
export const PHASES = ['planning', 'settingUp', 'running', 'finished'] as const;
export type Phases = [PhaseState, PhaseState, PhaseState, PhaseState];

/** The four phases of the experiment flow; a state the rules do not name keeps the previous phases. */
export function flowPhases(
  input: { runStatus?: RunStatus; planStatus?: string | null; confirmed: boolean; planModalOpen: boolean },
  previous: Phases = ['waiting', 'waiting', 'waiting', 'waiting'],
): Phases {
  const { runStatus, planStatus, confirmed, planModalOpen } = input;
  if (runStatus === 'running') return ['completed', 'completed', 'active', 'waiting'];
  if (runStatus === 'done') return ['completed', 'completed', 'completed', 'completed'];
  if (runStatus === 'failed') return ['completed', 'completed', 'failed', 'waiting'];
  if (planStatus === 'done' || confirmed) return ['completed', 'active', 'waiting', 'waiting'];
  if (planStatus === 'running' || planStatus === 'pending' || planModalOpen) return ['active', 'waiting', 'waiting', 'waiting'];
  return previous;
}

/** Model and CUDA version of the GPU panel: the run's container, else the confirmed, else the recommended set. */
export function gpuModelInfo(workflow: TavrixWorkflow | null): { model: string; cuda: string } {
  const cuda = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? (value / 10).toFixed(1) : '');
  const container = workflow?.runTask?.context?.deployment?.containers?.[0];
  if (container) return { model: container.gpu_name || 'N/A', cuda: cuda(workflow?.gpuConfig?.cuda_v) };
  const confirmed = workflow?.gpuTask?.context?.confirmedConfig;
  if (confirmed?.gpu_name_set?.[0]) return { model: confirmed.gpu_name_set[0], cuda: cuda(confirmed.cuda_v) };
  const recommended = workflow?.gpuConfig;
  return { model: recommended?.gpu_name_set?.[0] || 'N/A', cuda: cuda(recommended?.cuda_v) };
}

/** The file name a download is saved under: the last segment of the key. */
export function downloadName(key: unknown, fallback = 'artifacts.tar.gz'): string {
  if (typeof key !== 'string') return fallback;
  const last = key.split('/').filter(Boolean).pop();
  return last || fallback;
}

/** Whether an agent's text is shown as Markdown rather than plain. */
export function looksLikeMarkdown(text: string): boolean {
  if (/^#{1,6} /m.test(text) || /^[-*+] /m.test(text) || /^\d+\. /m.test(text)) return true;
  if (text.includes('**') || text.includes('__') || text.includes('```')) return true;
  return text.split('\n').some((line) => (line.match(/\|/g) ?? []).length >= 2);
}

/** A reply wrapped whole in a markdown code fence is shown as its content. */
export function unwrapMarkdownFence(text: string): string {
  const match = /^\s*```(?:markdown|md)\s*\n([\s\S]*?)\n?```\s*$/i.exec(text);
  return match ? match[1] : text;
}

// ---- Chat built from the activity log ----

/** An activity log entry as the reproduction chat reads it. */
export type ActivityEntry = AgentActivityEntry<{
  questions?: QuestionObject[];
  description?: string;
  file_path?: string;
  mode?: string;
  content?: string;
}>;

/** A message typed on this page, kept until the log echoes it. */
export interface LocalMessage {
  id: string;
  text: string;
  time: number;
  questionId?: string;
  failed?: boolean;
}

export interface ChatMessage {
  id: string;
  role: 'user' | 'agent';
  kind: 'welcome' | 'text' | 'question' | 'closing';
  text: string;
  time: number;
  questionId?: string;
  questionText?: string;
  header?: string;
  options?: QuestionOption[];
  answered?: boolean;
  awaiting?: boolean;
  pending?: boolean;
  failed?: boolean;
  retry?: boolean;
}

export const WELCOME_TEXT = "Welcome to Tavrix Experiment Workbench! I'll help you reproduce the paper experiment.";

function timeOf(value: unknown): number | null {
  if (typeof value === 'number' && Number.isFinite(value)) return value < 1e12 ? value * 1000 : value;
  if (typeof value === 'string' && value) {
    if (/^\d+(\.\d+)?$/.test(value)) return timeOf(Number(value));
    const parsed = Date.parse(value);
    return Number.isNaN(parsed) ? null : parsed;
  }
  return null;
}

const entryTime = (entry: ActivityEntry, fallback: number) => timeOf(entry.ts) ?? timeOf(entry.createdAt) ?? fallback;
const baseName = (path: string) => path.split(/[\\/]/).filter(Boolean).pop() ?? path;

function questionFrom(entry: ActivityEntry): { text: string; header?: string; options?: QuestionOption[] } | null {
  if (entry.toolName === 'AskUserQuestion') {
    const first = entry.detail?.toolInput?.questions?.[0];
    const text = first?.question || first?.header || entry.summary || '';
    return text ? { text, header: first?.header, options: first?.options } : null;
  }
  if (entry.type === 'question' && entry.questionId) {
    const asked = entry.question;
    const text = (typeof asked === 'string' ? asked : asked?.question || asked?.header) || entry.summary || entry.message || '';
    const object = typeof asked === 'object' && asked ? asked : undefined;
    return text ? { text, header: object?.header, options: object?.options } : null;
  }
  return null;
}

function textOf(entry: ActivityEntry): string {
  const input = entry.detail?.toolInput;
  if ((entry.toolName === 'Write' || entry.toolName === 'ChunkWrite') && input?.file_path) {
    const lines = String(input.content ?? '').split('\n').slice(0, 5).join('\n');
    return `Written to file ${baseName(input.file_path)}\n\`\`\`\n${lines}\n\`\`\``;
  }
  if ((entry.toolName === 'Bash' || entry.summary?.startsWith('Bash ')) && input?.description) return input.description;
  return entry.detail?.thinking || entry.summary || entry.message || '';
}

export interface ChatInput {
  logs: readonly ActivityEntry[];
  local: readonly LocalMessage[];
  runStatus?: RunStatus;
  now: number;
}

/** What one activity-log entry adds to the chat. */
interface EntryReading {
  /** The entry's messages, in log order. */
  messages: ChatMessage[];
  /** The question among them that carries an id (answers and typed replies refer to it). */
  question?: ChatMessage;
  /** The question this entry answers. */
  answeredId?: string;
  /** Texts whose typed copies this entry echoes, and `<questionId>\0<text>` of echoed answers. */
  echoedTexts: string[];
  echoedAnswers: string[];
}

const isStartEntry = (entry: ActivityEntry) => entry.type === 'task' || entry.type === 'repro_run';

function readEntry(entry: ActivityEntry, index: number, now: number): EntryReading {
  const reading: EntryReading = { messages: [], echoedTexts: [], echoedAnswers: [] };
  if (isStartEntry(entry)) return reading;
  const time = entryTime(entry, now);
  const id = `log-${index}`;
  if (entry.type === 'user_input') {
    const text = entry.message || entry.summary || '';
    if (text) {
      reading.echoedTexts.push(text);
      reading.messages.push({ id, role: 'user', kind: 'text', text, time });
    }
    return reading;
  }
  if (entry.type === 'answered' && entry.questionId && entry.answers) {
    reading.answeredId = entry.questionId;
    Object.values(entry.answers).forEach((answer, n) => {
      const text = String(answer);
      reading.echoedAnswers.push(`${entry.questionId}\u0000${text}`);
      reading.echoedTexts.push(text);
      reading.messages.push({ id: `${id}-answer-${n}`, role: 'user', kind: 'text', text, time });
    });
  }
  const question = questionFrom(entry);
  if (question) {
    const message: ChatMessage = {
      id,
      role: 'agent',
      kind: 'question',
      text: question.text,
      questionText: question.text,
      header: question.header,
      options: question.options,
      questionId: entry.questionId,
      time,
    };
    if (entry.questionId) reading.question = message;
    reading.messages.push(message);
    return reading;
  }
  const text = textOf(entry);
  if (text) reading.messages.push({ id, role: 'agent', kind: 'text', text, time });
  return reading;
}

const welcomeMessage = (time: number): ChatMessage => ({ id: 'welcome', role: 'agent', kind: 'welcome', text: WELCOME_TEXT, time });

const closingMessage = (runStatus: RunStatus | undefined, lastTime: number): ChatMessage | null =>
  runStatus === 'done' || runStatus === 'failed'
    ? {
        id: 'closing',
        role: 'agent',
        kind: 'closing',
        text: runStatus === 'done' ? 'Experiment completed' : 'Experiment failed',
        time: Math.max(lastTime, 0) + 1,
        retry: runStatus === 'failed',
      }
    : null;

/** The chat messages of the whole activity log and this page's own messages, sorted by time. */
export function buildChatMessages({ logs, local, runStatus, now }: ChatInput): ChatMessage[] {
  const messages: ChatMessage[] = [];
  if (logs.length > 0) {
    const start = logs.find(isStartEntry);
    const time = (start && timeOf(start.createdAt)) ?? timeOf(logs[0].ts) ?? now;
    messages.push(welcomeMessage(time));
  }
  const answeredIds = new Set<string>();
  const echoedTexts = new Set<string>();
  const echoedAnswers = new Set<string>();
  const questions: ChatMessage[] = [];

  logs.forEach((entry, index) => {
    const reading = readEntry(entry, index, now);
    if (reading.answeredId) answeredIds.add(reading.answeredId);
    reading.echoedTexts.forEach((text) => echoedTexts.add(text));
    reading.echoedAnswers.forEach((text) => echoedAnswers.add(text));
    if (reading.question) questions.push(reading.question);
    messages.push(...reading.messages);
  });

  for (const question of questions) if (question.questionId && answeredIds.has(question.questionId)) question.answered = true;
  for (const typed of local) {
    const echoed = typed.questionId ? echoedAnswers.has(`${typed.questionId}\u0000${typed.text}`) : echoedTexts.has(typed.text);
    if (echoed) continue;
    if (typed.questionId) {
      const target = questions.find((question) => question.questionId === typed.questionId);
      if (target) target.answered = true;
    }
    messages.push({ id: typed.id, role: 'user', kind: 'text', text: typed.text, time: typed.time, pending: !typed.failed, failed: typed.failed });
  }

  // The newest question waits for an answer unless it has one or the user wrote after it.
  const newest = questions[questions.length - 1];
  if (newest && !newest.answered) {
    const laterUser = local.some((typed) => typed.time > newest.time);
    if (!laterUser) newest.awaiting = true;
  }

  const closing = closingMessage(runStatus, messages.reduce((max, message) => Math.max(max, message.time), 0));
  if (closing) messages.push(closing);
  return messages.map((message, order) => ({ message, order }))
    .sort((a, b) => a.message.time - b.message.time || a.order - b.order)
    .map(({ message }) => message);
}

/** The first index whose message is later than `time` (or, with `inclusive`, not earlier). */
function insertionIndex(list: readonly ChatMessage[], time: number, inclusive = false): number {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (list[middle].time < time || (!inclusive && list[middle].time === time)) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** Puts `message` after every message of the same time or earlier (so equal times keep their arrival order). */
function insertByTime(list: ChatMessage[], message: ChatMessage) {
  if (list.length === 0 || list[list.length - 1].time <= message.time) list.push(message);
  else list.splice(insertionIndex(list, message.time), 0, message);
}

function replaceMessage(list: ChatMessage[], old: ChatMessage, next: ChatMessage) {
  const index = list.lastIndexOf(old);
  if (index >= 0) list[index] = next;
}

/**
 * The chat of an activity log that grows as its stream is read. Each read's entries are turned
 * into messages once and put in place by time, so a long stream costs what its new entries cost
 * rather than a rebuild of the whole chat on every read. `view` answers what `buildChatMessages`
 * answers for the entries appended so far (with the `now` of the read that brought each entry).
 */
export class ChatLog {
  private count = 0;
  private startSeen = false;
  private welcome: ChatMessage | null = null;
  /** The welcome line and the log's messages, by time; equal times in arrival order. */
  private readonly sorted: ChatMessage[] = [];
  private readonly questions: ChatMessage[] = [];
  private readonly questionsById = new Map<string, ChatMessage[]>();
  private readonly answeredIds = new Set<string>();
  private readonly echoedTexts = new Set<string>();
  private readonly echoedAnswers = new Set<string>();

  /** How many log entries the chat holds. */
  get length(): number {
    return this.count;
  }

  append(entries: readonly ActivityEntry[], now: number): void {
    for (const entry of entries) {
      const index = this.count;
      this.count += 1;
      if (index === 0) {
        this.placeWelcome(timeOf(entry.ts) ?? now);
      }
      // The welcome line stands at the time of the run's first start entry, once there is one.
      if (!this.startSeen && isStartEntry(entry)) {
        this.startSeen = true;
        const started = timeOf(entry.createdAt);
        if (started !== null && started !== this.welcome?.time) this.placeWelcome(started);
      }
      const reading = readEntry(entry, index, now);
      reading.echoedTexts.forEach((text) => this.echoedTexts.add(text));
      reading.echoedAnswers.forEach((text) => this.echoedAnswers.add(text));
      if (reading.answeredId && !this.answeredIds.has(reading.answeredId)) {
        this.answeredIds.add(reading.answeredId);
        this.markAnswered(reading.answeredId);
      }
      for (let message of reading.messages) {
        const questionId = message === reading.question ? message.questionId : undefined;
        if (questionId) {
          if (this.answeredIds.has(questionId)) message = { ...message, answered: true };
          this.questions.push(message);
          const same = this.questionsById.get(questionId);
          if (same) same.push(message);
          else this.questionsById.set(questionId, [message]);
        }
        insertByTime(this.sorted, message);
      }
    }
  }

  /** The chat with this page's own messages and the run's closing line. */
  view(local: readonly LocalMessage[], runStatus?: RunStatus): ChatMessage[] {
    const messages = this.sorted.slice();
    // Flags that depend on the typed messages go on copies: the log's own messages stay as they are.
    const patched = new Map<ChatMessage, ChatMessage>();
    const current = (message: ChatMessage) => patched.get(message) ?? message;
    const typedMessages: ChatMessage[] = [];
    for (const typed of local) {
      const echoed = typed.questionId ? this.echoedAnswers.has(`${typed.questionId}\u0000${typed.text}`) : this.echoedTexts.has(typed.text);
      if (echoed) continue;
      if (typed.questionId) {
        const target = this.questionsById.get(typed.questionId)?.[0];
        if (target && !current(target).answered) patched.set(target, { ...current(target), answered: true });
      }
      typedMessages.push({ id: typed.id, role: 'user', kind: 'text', text: typed.text, time: typed.time, pending: !typed.failed, failed: typed.failed });
    }
    const newest = this.questions[this.questions.length - 1];
    if (newest && !current(newest).answered && !local.some((typed) => typed.time > newest.time)) {
      patched.set(newest, { ...current(newest), awaiting: true });
    }
    patched.forEach((next, old) => replaceMessage(messages, old, next));
    typedMessages.forEach((message) => insertByTime(messages, message));
    const closing = closingMessage(runStatus, messages.length > 0 ? messages[messages.length - 1].time : 0);
    if (closing) messages.push(closing);
    return messages;
  }

  private placeWelcome(time: number) {
    if (this.welcome) this.sorted.splice(this.sorted.indexOf(this.welcome), 1);
    this.welcome = welcomeMessage(time);
    // The welcome line comes first among messages of its time.
    this.sorted.splice(insertionIndex(this.sorted, time, true), 0, this.welcome);
  }

  private markAnswered(questionId: string) {
    const same = this.questionsById.get(questionId);
    if (!same) return;
    same.forEach((question, n) => {
      if (question.answered) return;
      const answered = { ...question, answered: true };
      same[n] = answered;
      replaceMessage(this.sorted, question, answered);
      replaceMessage(this.questions, question, answered);
    });
  }
}

/** The question that takes the next typed message as its answer. */
export function awaitingQuestion(messages: readonly ChatMessage[]): ChatMessage | undefined {
  return messages.find((message) => message.awaiting);
}

/** Addresses from the service are followed only when they are web addresses or own paths. */
export function isOpenableAddress(address: unknown): address is string {
  return typeof address === 'string' && (isHttpAddress(address) || /^\/(?![/\\])/.test(address));
}
