// Line wrapping for the PDF export: text is cut into tokens (citation markers, words, white space,
// single other characters such as each CJK character) and packed into lines by measured width.

export const EXPORT_FONT_FAMILY =
  "'PingFang SC','Microsoft YaHei','Noto Sans CJK SC','Hiragino Sans GB',-apple-system,BlinkMacSystemFont,'Segoe UI',Arial,sans-serif";

export interface MeasureContext {
  measureText(text: string): { width: number };
}

const TOKEN = /\[\d+\]|[A-Za-z0-9]+(?:['’-][A-Za-z0-9]+)*|\s+|[\s\S]/gu;

export function tokenizeForWrap(text: string): string[] {
  return String(text ?? '').match(TOKEN) ?? [];
}

const isSpace = (token: string) => /^\s+$/.test(token);
const isWordOrMarker = (token: string) => /^(?:\[\d+\]|[A-Za-z0-9]+(?:['’-][A-Za-z0-9]+)*)$/.test(token);

/** Cuts a word into pieces that fit, each but the last ending with "-"; every piece holds at least one character. */
export function splitLongWordByWidth(word: string, maxWidth: number, ctx: MeasureContext): string[] {
  const chars = Array.from(word);
  const pieces: string[] = [];
  let start = 0;
  while (start < chars.length) {
    let end = start + 1;
    while (end < chars.length && ctx.measureText(chars.slice(start, end + 1).join('') + '-').width <= maxWidth) end += 1;
    if (end >= chars.length) {
      pieces.push(chars.slice(start).join(''));
      break;
    }
    pieces.push(chars.slice(start, end).join('') + '-');
    start = end;
  }
  return pieces;
}

export function wrapTextByTokenMeasure(text: string, maxWidth: number, ctx: MeasureContext): string[] {
  if (text === '') return [''];
  const lines: string[] = [];
  let line = '';
  const endLine = () => {
    lines.push(line.replace(/\s+$/, ''));
    line = '';
  };
  for (const token of tokenizeForWrap(text)) {
    if (line === '' && isSpace(token)) continue;
    if (line === '' || ctx.measureText(line + token).width <= maxWidth) {
      line += token;
      continue;
    }
    endLine();
    if (isSpace(token)) continue;
    if (isWordOrMarker(token) && ctx.measureText(token).width > maxWidth) {
      const pieces = splitLongWordByWidth(token, maxWidth, ctx);
      for (const piece of pieces.slice(0, -1)) lines.push(piece);
      line = pieces[pieces.length - 1];
    } else {
      line = token;
    }
  }
  if (line !== '') lines.push(line.replace(/\s+$/, ''));
  return lines.length > 0 ? lines : [text];
}

export function wrapTextByCanvasMeasure(
  text: string,
  fontSize: number,
  fontWeight: number | string,
  maxWidth: number,
  makeContext: () => (MeasureContext & { font: string }) | null = defaultContext,
): string[] {
  const ctx = makeContext();
  if (!ctx) return [text];
  ctx.font = `${fontWeight} ${fontSize}px ${EXPORT_FONT_FAMILY}`;
  const out: string[] = [];
  for (const part of String(text ?? '').split(/\r?\n/)) {
    if (part.trim() === '') out.push('');
    else out.push(...wrapTextByTokenMeasure(part, maxWidth, ctx));
  }
  return out;
}

function defaultContext(): CanvasRenderingContext2D | null {
  try {
    return document.createElement('canvas').getContext('2d');
  } catch {
    return null;
  }
}
