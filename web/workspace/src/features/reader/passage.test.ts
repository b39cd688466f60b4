import { describe, expect, it } from 'vitest';

import { findPassage, readerBackPath, safeBackPath } from './passage';

describe('the reader', () => {
  it.each([
    ['/app/library/col-1', '/app/library/col-1'],
    ['/app/chat/abc?x=1', '/app/chat/abc?x=1'],
    ['//evil.example/path', '/app/library'],
    ['/\\evil.example', '/app/library'],
    ['https://evil.example/', '/app/library'],
    ['javascript:alert(1)', '/app/library'],
    ['', '/app/library'],
    [null, '/app/library'],
  ])('back to %j goes to %j', (f, path) => {
    expect(safeBackPath(f)).toBe(path);
  });

  it.each([
    ['/app/scholar-qa/s-1', false, '/app/scholar-qa/s-1'],
    ['/app/scholar-qa/s-1', true, '/app/scholar-qa/s-1'],
    ['//evil.example/path', true, '/app/library'],
    [null, false, '/app/library'],
    [null, true, null],
  ])('back with f=%j in a desktop tab %j goes to %j', (f, inTab, path) => {
    expect(readerBackPath(f, inTab)).toBe(path);
  });

  const page = 'Abstract.  Attention lets every token\nlook at every   other token. The end.';
  it.each([
    ['Attention lets', 'other token.', 'Attention lets every token\nlook at every   other token.'],
    ['every token look', 'at every other', 'every token\nlook at every   other'],
    ['  Attention  ', 'end.', 'Attention lets every token\nlook at every   other token. The end.'],
    ['missing', 'end.', null],
    ['The end.', 'Attention', null],
    ['', 'end.', null],
  ])('from %j to %j', (from, to, passage) => {
    const span = findPassage(page, from, to);
    expect(span ? page.slice(span.start, span.end) : null).toBe(passage);
  });
});
