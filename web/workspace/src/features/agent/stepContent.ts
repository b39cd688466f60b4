// Parsing the contents of single ended steps: JSON inside markdown fences, library chunks grouped
// by title, and the plain text of web results.
import { extractJsonFromMarkdown as extractJson } from '../../utils/json';

/** The JSON value a step wrote, fenced or bare, with its escape sequences turned into characters; undefined on failure. */
export function extractJsonFromMarkdown(text: unknown): unknown {
  return extractJson(text, { unescape: true }) ?? undefined;
}

/** A JSON text parsed, an object taken as it is; undefined when neither. */
export function parseContent(content: unknown): unknown {
  if (content !== null && typeof content === 'object') return content;
  if (typeof content !== 'string') return undefined;
  try {
    return JSON.parse(content);
  } catch {
    return undefined;
  }
}

export interface ChunkGroup {
  title: string;
  score: number;
}

interface KbEntry {
  score?: unknown;
  file_name?: unknown;
  document_detail?: { title?: unknown } | null;
}

/** Library chunks by title (first-seen order), each with its best score. */
export function groupChunksByTitle(entries: readonly unknown[]): ChunkGroup[] {
  const groups = new Map<string, ChunkGroup>();
  for (const raw of entries) {
    const entry = (raw ?? {}) as KbEntry;
    const title = [entry.document_detail?.title, entry.file_name].find((v) => typeof v === 'string' && v) as
      | string
      | undefined;
    const key = title ?? '';
    const score = Number(entry.score);
    const value = Number.isFinite(score) ? score : 0;
    const group = groups.get(key);
    if (!group) groups.set(key, { title: key, score: value });
    else if (value > group.score) group.score = value;
  }
  return [...groups.values()];
}

export const formatScore = (score: number): string => `${(score * 100).toFixed(1)}%`;

/** The readable text of an HTML fragment, cut to 50 characters. */
export function htmlParser(html: unknown): string {
  if (typeof html !== 'string') return '';
  const doc = new DOMParser().parseFromString(html, 'text/html');
  doc.querySelectorAll('script, title, meta, style').forEach((element) => element.remove());
  const text = (doc.body?.textContent ?? '').replace(/^[\r\n]+/, '').replace(/\s+/g, ' ').trim();
  return text.length > 50 ? `${text.slice(0, 50)}...` : text;
}

/** The title a web result shows: its own, else the text of its HTML. */
export function webResultTitle(result: unknown): string {
  const record = (result ?? {}) as { title?: unknown; text?: unknown };
  if (typeof record.title === 'string' && record.title) return record.title;
  return htmlParser(record.text);
}
