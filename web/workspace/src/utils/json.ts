// JSON and answer-text helpers.

export function safeJsonParse<T = unknown>(text: unknown): T | null {
  if (typeof text !== 'string') return null;
  try {
    return JSON.parse(text) as T;
  } catch {
    return null;
  }
}

export interface ExtractJsonOptions {
  /**
   * The step views' reading: an unfenced text may hold its JSON with escape sequences written out
   * (backslash-n, backslash-quote, backslash-t), which become the characters; fences are the plain
   * "```" + line break and "```json" forms only.
   */
  unescape?: boolean;
}

/** The JSON value inside a model's markdown answer (a fenced block, or the whole text); null when none. */
export function extractJsonFromMarkdown<T = unknown>(text: unknown, options: ExtractJsonOptions = {}): T | null {
  if (typeof text !== 'string') return null;
  const { unescape = false } = options;
  try {
    const jsonFence = /```json\s*\n([\s\S]*?)```/.exec(text);
    if (jsonFence) return JSON.parse(jsonFence[1].trim()) as T;
    const anyFence = (unescape ? /```\n([\s\S]*?)```/ : /```[ \t]*\n([\s\S]*?)```/).exec(text);
    if (anyFence) return JSON.parse(anyFence[1].trim()) as T;
    let stripped = text.replace(unescape ? /^\s*```json/ : /^\s*```(?:json)?/, '').replace(/```\s*$/, '');
    if (unescape) stripped = stripped.replace(/\\n/g, '\n').replace(/\\"/g, '"').replace(/\\t/g, '\t');
    stripped = stripped.trim();
    return JSON.parse(stripped || text) as T;
  } catch {
    return null;
  }
}

const CITATION_PATTERN =
  // \uFF08 and \uFF09: full-width parentheses; \uFF10-\uFF19: full-width digits.
  /(?:\uFF08\s*([0-9\uFF10-\uFF19]+)\s*\uFF09|\(\s*([0-9\uFF10-\uFF19]+)\s*\)|\[\s*([0-9\uFF10-\uFF19]+)\s*\]|&#40;\s*([0-9\uFF10-\uFF19]+)\s*&#41;|&lpar;\s*([0-9\uFF10-\uFF19]+)\s*&rpar;)/g;

/** Numbered citation markers become clickable marks. */
export function replaceMd(text: string): string {
  if (typeof text !== 'string') return '';
  return text.replace(
    CITATION_PATTERN,
    (_whole, a?: string, b?: string, c?: string, d?: string, e?: string) =>
      `<span style="color: #0079FF; cursor: pointer;">[${a ?? b ?? c ?? d ?? e}]</span>`,
  );
}

interface MetaEvent {
  data?: { metadata?: unknown } | null;
}

export function getFirstMetaName(event: MetaEvent | null | undefined): string | null {
  const metadata = event?.data?.metadata;
  if (Array.isArray(metadata)) {
    const name = (metadata[0] as { name?: unknown } | undefined)?.name;
    return typeof name === 'string' ? name : null;
  }
  if (metadata && typeof metadata === 'object') {
    const name = (metadata as { name?: unknown }).name;
    return typeof name === 'string' ? name : null;
  }
  return null;
}

export function findLastIndexByMetaName(events: MetaEvent[], name: string): number {
  for (let i = events.length - 1; i >= 0; i -= 1) {
    if (getFirstMetaName(events[i]) === name) return i;
  }
  return -1;
}
