import { describe, expect, it } from 'vitest';

import { splitLongWordByWidth, tokenizeForWrap, wrapTextByTokenMeasure } from './wrap';

// Every character is 1 unit wide.
const ctx = { measureText: (text: string) => ({ width: Array.from(text).length }) };

describe('tokenizeForWrap', () => {
  it('keeps markers, words with inner apostrophes and hyphens, spaces and single CJK characters', () => {
    expect(tokenizeForWrap("it's a well-known [12] 文献 x")).toEqual(["it's", ' ', 'a', ' ', 'well-known', ' ', '[12]', ' ', '文', '献', ' ', 'x']);
  });
});

describe('wrapTextByTokenMeasure', () => {
  it.each([
    ['packs words', 'aa bb cc dd', 6, ['aa bb', 'cc dd']],
    ['cuts a long word after other text', 'ab abcdefghij', 5, ['ab', 'abcd-', 'efgh-', 'ij']],
    ['keeps a long first word on its line', 'abcdefghij x', 5, ['abcdefghij', 'x']],
    ['wraps CJK at any character', '一二三四五六七', 3, ['一二三', '四五六', '七']],
    ['never splits a marker from its brackets when it fits', 'abc [12]', 5, ['abc', '[12]']],
    ['an empty text is one empty line', '', 5, ['']],
    ['leading white space is skipped', '   ab', 5, ['ab']],
  ])('%s', (_label, text, width, lines) => {
    expect(wrapTextByTokenMeasure(text, width, ctx)).toEqual(lines);
  });

  it('splits words so each piece but the last ends with a hyphen and every piece advances', () => {
    expect(splitLongWordByWidth('abcdef', 1, ctx)).toEqual(['a-', 'b-', 'c-', 'd-', 'e-', 'f']);
  });
});
