// Page layout of the PDF export, in points: A4 pages, the margins of the style tokens, and text
// blocks split by lines when they do not fit in the room left on a page.

export const PX_TO_PT = 0.75;
export const A4 = { width: 595.28, height: 841.89 } as const;

export const pdfStyleDefaults = {
  pagePaddingTop: 24,
  pagePaddingBottom: 24,
  pagePaddingHorizontal: 24,
  pageFontSize: 11,
  pageLineHeight: 1.65,
  sectionMarginBottom: 10,
  titleFontSize: 14,
  titleMarginBottom: 6,
  paragraphMarginBottom: 6,
  imageMarginBottom: 10,
} as const;

export type PdfStyleConfig = { -readonly [K in keyof typeof pdfStyleDefaults]: number };

/** Style tokens as numbers, each falling back to its default when the token is not a number. */
export function pdfStyleConfig(tokens: Record<string, unknown> = {}): PdfStyleConfig {
  const out = { ...pdfStyleDefaults } as PdfStyleConfig;
  for (const key of Object.keys(pdfStyleDefaults) as (keyof PdfStyleConfig)[]) {
    const value = tokens[key];
    if (typeof value === 'number' && Number.isFinite(value)) out[key] = value;
  }
  return out;
}

export interface PageGeometry {
  top: number;
  bottom: number;
  left: number;
  textWidth: number;
  /** Height of a page's text area. */
  textHeight: number;
}

export function pageGeometry(style: PdfStyleConfig = pdfStyleDefaults): PageGeometry {
  const top = style.pagePaddingTop * PX_TO_PT;
  const bottom = style.pagePaddingBottom * PX_TO_PT;
  const left = style.pagePaddingHorizontal * PX_TO_PT;
  return { top, bottom, left, textWidth: A4.width - 2 * left, textHeight: A4.height - top - bottom };
}

/** A run of lines of one block placed on one page; `y` is the distance from the page's top. */
export interface BlockPiece {
  page: number;
  y: number;
  from: number;
  to: number;
}

/**
 * Places `lineCount` lines of `lineHeight` points starting at (`page`, `y`). A block that does not
 * fit in the room left goes on with as many lines as fit, then continues on new pages; every
 * piece holds at least one line, so a line taller than a page still advances.
 */
export function placeLines(
  lineCount: number,
  lineHeight: number,
  start: { page: number; y: number },
  geometry: PageGeometry,
  padding = 0,
): { pieces: BlockPiece[]; page: number; y: number } {
  const pieces: BlockPiece[] = [];
  let { page, y } = start;
  const limit = A4.height - geometry.bottom;
  let from = 0;
  if (lineCount <= 0) return { pieces, page, y };
  // The whole block fits: one piece.
  if (y + lineCount * lineHeight + padding <= limit) {
    pieces.push({ page, y, from: 0, to: lineCount });
    return { pieces, page, y: y + lineCount * lineHeight + padding };
  }
  while (from < lineCount) {
    let fit = Math.floor((limit - y - padding) / lineHeight);
    if (fit < 1) {
      if (y > geometry.top) {
        page += 1;
        y = geometry.top;
        continue;
      }
      fit = 1;
    }
    const to = Math.min(lineCount, from + fit);
    pieces.push({ page, y, from, to });
    y += (to - from) * lineHeight + padding;
    from = to;
    if (from < lineCount) {
      page += 1;
      y = geometry.top;
    }
  }
  return { pieces, page, y };
}

/** Places a block drawn whole (an image, a reference box): on a new page when it would cross the bottom. */
export function placeBox(height: number, start: { page: number; y: number }, geometry: PageGeometry) {
  let { page, y } = start;
  if (y + height > A4.height - geometry.bottom && y > geometry.top) {
    page += 1;
    y = geometry.top;
  }
  return { page, y, next: { page, y: y + height } };
}

/** An image at the full text width, scaled down to fit one page's text height. */
export function fitImage(width: number, height: number, geometry: PageGeometry) {
  if (!(width > 0) || !(height > 0)) return { width: geometry.textWidth, height: 1 };
  let w = geometry.textWidth;
  let h = (height / width) * w;
  if (h > geometry.textHeight) {
    w *= geometry.textHeight / h;
    h = geometry.textHeight;
  }
  return { width: w, height: h };
}
