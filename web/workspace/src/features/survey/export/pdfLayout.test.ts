import { describe, expect, it } from 'vitest';

import { A4, fitImage, pageGeometry, pdfStyleConfig, placeLines } from './pdfLayout';

const geometry = pageGeometry();

describe('pdf layout', () => {
  it('uses A4 with 18 pt margins and falls back on non-numeric tokens', () => {
    expect(geometry).toMatchObject({ top: 18, bottom: 18, left: 18 });
    expect(geometry.textWidth).toBeCloseTo(559.28);
    expect(pdfStyleConfig({ pageFontSize: 'x', titleFontSize: 20 })).toMatchObject({ pageFontSize: 11, titleFontSize: 20 });
  });

  it.each([
    ['at the top of a page', geometry.top],
    ['half way down', 400],
    ['at the very bottom', A4.height - geometry.bottom - 1],
  ])('a 200-line block %s places each line once inside the margins', (_label, y) => {
    const lineHeight = 11 * 1.65;
    const { pieces } = placeLines(200, lineHeight, { page: 0, y }, geometry);
    const seen: number[] = [];
    for (const piece of pieces) {
      expect(piece.to).toBeGreaterThan(piece.from);
      expect(piece.y).toBeGreaterThanOrEqual(geometry.top);
      expect(piece.y + (piece.to - piece.from) * lineHeight).toBeLessThanOrEqual(A4.height - geometry.bottom + 1e-6);
      for (let line = piece.from; line < piece.to; line += 1) seen.push(line);
    }
    expect(seen).toEqual(Array.from({ length: 200 }, (_, i) => i));
    expect(new Set(pieces.map((p) => p.page)).size).toBeGreaterThan(4);
  });

  it('a line taller than a page still advances', () => {
    const { pieces } = placeLines(3, 2000, { page: 0, y: geometry.top }, geometry);
    expect(pieces.map((p) => [p.page, p.from, p.to])).toEqual([
      [0, 0, 1],
      [1, 1, 2],
      [2, 2, 3],
    ]);
  });

  it('fits a tall image into one page', () => {
    const size = fitImage(100, 10000, geometry);
    expect(size.height).toBeCloseTo(geometry.textHeight);
    expect(size.width).toBeLessThan(geometry.textWidth);
  });
});
