// What one round shows, read off its messages: the answer text with its quote anchors, the
// rejection or stop, the thinking items, the evidence cards and the per-paper rows.
import { collectTaskContents, metaEntries, taskDataOf, type TaskData } from '../../entities/chat';
import { findLastIndexByMetaName, isStatusMessage } from './scholarChatSelectors';
import { firstMetaName, ScholarTaskName as T, type ScholarMessage } from './scholarMessages';

const str = (value: unknown) => (value === undefined || value === null ? '' : String(value));
const names = (messages: readonly ScholarMessage[]) => new Set(messages.map(firstMetaName));

/** Looping: the round is current and its last loop start came after its last loop end. */
export const isRoundLooping = (messages: readonly ScholarMessage[], isCurrent: boolean) =>
  isCurrent && findLastIndexByMetaName(messages, T.LOOP_START) > findLastIndexByMetaName(messages, T.LOOP_END);

const OUTPUT_NAMES = [T.SENSITIVE_WORD, T.MODEL_REJECT, T.LOOP_END, T.QA_OUTPUT_STREAM, T.SQMD_OUTPUT_STREAM, T.QA_OUTPUT, T.SQMD_OUTPUT];

export function isRoundStopped(messages: readonly ScholarMessage[], creatingSession: boolean): boolean {
  if (creatingSession) return false;
  const seen = names(messages);
  return !OUTPUT_NAMES.some((name) => seen.has(name));
}

export const isSensitiveRound = (messages: readonly ScholarMessage[]) => names(messages).has(T.SENSITIVE_WORD);

/** "no_doc" or "no_answer" when the round declines; a loop end without any answer is "no_answer". */
export function rejectReasonOf(messages: readonly ScholarMessage[]): 'no_doc' | 'no_answer' | null {
  const reject = taskDataOf(messages, T.MODEL_REJECT)[0];
  if (reject) return reject.reject_reason === 'no_doc' ? 'no_doc' : 'no_answer';
  const seen = names(messages);
  const answered = [T.QA_OUTPUT_STREAM, T.SQMD_OUTPUT_STREAM, T.QA_OUTPUT, T.SQMD_OUTPUT, T.SENSITIVE_WORD].some((n) => seen.has(n));
  return seen.has(T.LOOP_END) && !answered ? 'no_answer' : null;
}

export function roundQuestionOf(messages: readonly ScholarMessage[], title?: string): string {
  if (title) return title;
  return str(taskDataOf(messages, T.LOOP_START)[0]?.user_input);
}

export const isMultipleDocumentRound = (messages: readonly ScholarMessage[]) =>
  taskDataOf(messages, T.THINKING_END).some((data) => (data.function as { name?: unknown } | undefined)?.name === 'qa_list');

export interface RoundAnswer {
  text: string;
  runId: string;
  evidence: Record<string, string[]>;
}

export function roundAnswerOf(messages: readonly ScholarMessage[]): RoundAnswer {
  const whole = collectTaskContents(messages, T.QA_OUTPUT);
  const text = whole.trim() ? whole : collectTaskContents(messages, T.QA_OUTPUT_STREAM);
  let runId = '';
  for (const message of messages) {
    for (const entry of metaEntries(message)) {
      if ((entry.name === T.QA_OUTPUT_STREAM || entry.name === T.QA_OUTPUT) && str(entry.data?.run_id ?? message.run_id)) {
        runId = str(entry.data?.run_id ?? message.run_id);
      }
    }
  }
  const evidence: Record<string, string[]> = {};
  for (const data of taskDataOf(messages, T.EVIDENCE)) {
    const list = Array.isArray(data.evidence) ? data.evidence.map(str) : [];
    if (data.run_id !== undefined && list.length > 0) evidence[str(data.run_id)] = list;
  }
  return { text, runId, evidence };
}

const escapeAttribute = (value: string) =>
  value.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/'/g, '&#39;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

function anchor(runId: string, index: string, href: string | null): string {
  const attributes = [
    `class="quote-anchor-link${href === null ? ' quote-anchor-hidden' : ''}"`,
    `data-run-id="${escapeAttribute(runId)}"`,
    `data-quote-index="${escapeAttribute(index)}"`,
  ];
  if (href !== null) attributes.push(`href="${escapeAttribute(href)}"`);
  return `<a ${attributes.join(' ')}>[${index}]</a>`;
}

/**
 * Turns "[quote_N]" markers into anchors to the run's evidence item N (hidden when the run has no
 * such item), then "[citation:a, b]" markers into one anchor per number, pointing at the evidence
 * card with that id. Every attribute value is escaped: run ids come from the service.
 */
export function withQuoteAnchors(text: string, runId: string, evidence: Record<string, string[]>): string {
  const quoted = text.replace(/\[quote_(\d+)\]/g, (_match, n: string) => {
    const item = evidence[runId]?.[Number(n) - 1];
    return anchor(runId, n, item ? `#${runId}${encodeURIComponent(item)}` : null);
  });
  return quoted.replace(/\[citation:(\d+(?:,\s*\d+)*)\]/g, (_match, list: string) =>
    list
      .split(',')
      .map((n) => n.trim())
      .map((n) => anchor(runId, n, runId ? `#${n}` : null))
      .join(''),
  );
}

export interface ThinkingItem {
  kind: 'reading' | 'searching';
  label: string;
  active: boolean;
  position: number;
}

/** Status messages merged per kind and title (or query): the latest wins and takes its place. */
export function thinkingItemsOf(messages: readonly ScholarMessage[]): ThinkingItem[] {
  const items = new Map<string, ThinkingItem>();
  messages.filter(isStatusMessage).forEach((message, position) => {
    const name = firstMetaName(message);
    const data = (metaEntries(message)[0]?.data ?? {}) as TaskData;
    const reading = name === T.READING_START || name === T.READING_END;
    const label = reading ? str(data.title) : str(data.query);
    const key = `${reading ? 'r' : 's'}\u0000${label}`;
    items.delete(key);
    items.set(key, {
      kind: reading ? 'reading' : 'searching',
      label,
      active: name === T.READING_START || name === T.SEARCH_START,
      position,
    });
  });
  return [...items.values()].sort((a, b) => a.position - b.position);
}

/** Start and end of planning (ms), from the first two planner messages. */
export function thinkingSpanOf(messages: readonly ScholarMessage[]): { start?: number; end?: number; planners: number } {
  const planners = messages.filter((m) => {
    const name = firstMetaName(m);
    return name === T.THINKING_START || name === T.THINKING_END;
  });
  const time = (m?: ScholarMessage) => {
    const value = metaEntries(m)[0]?.timestamp;
    return typeof value === 'number' ? value : undefined;
  };
  return { start: time(planners[0]), end: time(planners[1]), planners: planners.length };
}

export interface EvidenceItem {
  docId: string;
  evidence: string;
  source: string;
  run_id: string;
  id: number;
  [member: string]: unknown;
}

export function evidenceItemsOf(messages: readonly ScholarMessage[]): EvidenceItem[] {
  const items: EvidenceItem[] = [];
  const seen = new Set<string>();
  for (const message of messages) {
    for (const entry of metaEntries(message)) {
      if (entry.name !== T.EVIDENCE) continue;
      const data = (entry.data ?? {}) as TaskData;
      if (Array.isArray(data.section_evidences)) {
        for (const section of data.section_evidences as TaskData[]) {
          const { paper_id, source, quote_start, quote_end, id, ...rest } = section ?? {};
          const key = `${str(id)}\u0000${str(paper_id)}`;
          if (seen.has(key)) continue;
          seen.add(key);
          items.push({ ...rest, docId: str(paper_id), evidence: `${str(quote_start)}...${str(quote_end)}`, source: str(source), run_id: str(message.run_id), id: Number(id) });
        }
      } else if (Array.isArray(data.evidence)) {
        const sources = Array.isArray(data.sources) ? data.sources : [];
        data.evidence.forEach((text, i) => {
          if (!str(text)) return;
          const key = `${str(data.doc_id)}\u0000${str(text)}\u0000${str(sources[i])}`;
          if (seen.has(key)) return;
          seen.add(key);
          // Cards count from 1, as the citation markers that point at them do.
          items.push({ evidence: str(text), source: str(sources[i]), docId: str(data.doc_id), run_id: str(data.run_id), id: i + 1 });
        });
      }
    }
  }
  return items;
}

export interface DocumentRow {
  doc_id: string;
  run_id: string;
  title: string;
  content: string;
  evidence: string[];
}

/** The per-paper rows of a multi-document round (none otherwise). */
export function documentRowsOf(messages: readonly ScholarMessage[]): DocumentRow[] {
  if (!isMultipleDocumentRound(messages)) return [];
  const readingTitles = new Map<string, string>();
  const order: string[] = [];
  const outputs = new Map<string, { final?: { data: TaskData; message: ScholarMessage }; pieces: { data: TaskData; message: ScholarMessage }[] }>();
  for (const message of messages) {
    for (const entry of metaEntries(message)) {
      const data = (entry.data ?? {}) as TaskData;
      const docId = str(data.doc_id);
      if (entry.name === T.READING_START || entry.name === T.READING_END) {
        if (!readingTitles.has(docId)) order.push(docId);
        if (str(data.title) || !readingTitles.has(docId)) readingTitles.set(docId, str(data.title));
      } else if (entry.name === T.SQMD_OUTPUT || entry.name === T.SQMD_OUTPUT_STREAM) {
        const group = outputs.get(docId) ?? { pieces: [] };
        if (entry.name === T.SQMD_OUTPUT) group.final = { data, message };
        else group.pieces.push({ data, message });
        outputs.set(docId, group);
      }
    }
  }
  for (const docId of outputs.keys()) if (!order.includes(docId)) order.push(docId);
  const evidenceIn = (message: ScholarMessage) => {
    const data = taskDataOf([message], T.EVIDENCE)[0];
    return Array.isArray(data?.evidence) ? data.evidence.map(str) : [];
  };
  const rows: DocumentRow[] = [];
  for (const docId of order) {
    const group = outputs.get(docId);
    let content = '';
    let runId = '';
    let evidence: string[] = [];
    let outputTitle = '';
    if (group?.final) {
      content = str(group.final.data.content);
      runId = str(group.final.data.run_id);
      if (runId) evidence = evidenceIn(group.final.message);
      outputTitle = str(group.final.data.title);
    } else if (group && group.pieces.length > 0) {
      content = group.pieces.map((p) => str(p.data.content)).join('');
      runId = str(group.pieces[0].data.run_id);
      evidence = evidenceIn(group.pieces[0].message);
      outputTitle = str(group.pieces[0].data.title);
    }
    if (!content.trim()) continue;
    rows.push({ doc_id: docId, run_id: runId, title: readingTitles.get(docId) || outputTitle, content, evidence });
  }
  return rows;
}
