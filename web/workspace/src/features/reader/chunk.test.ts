import { describe, expect, it } from 'vitest';

import { chunkStartPage } from './chunk';

describe('chunkStartPage', () => {
  it.each([
    ['{"chunk_pos":[[3,10,20,30,40],[4,0,0,1,1]]}', 3],
    ['{"chunk_pos":[{"page":2}]}', 2],
    ['{"chunk_pos":[[0,1,1,1,1],["x"],[5,0,0,0,0]]}', 5],
    ['{"chunk_pos":[[1.5,0,0,0,0]]}', null],
    ['{"chunk_pos":[]}', null],
    ['{"chunk_pos":"1"}', null],
    ['null', null],
    ['not json', null],
    [undefined, null],
  ])('%j starts on page %j', (text, page) => {
    expect(chunkStartPage(text)).toBe(page);
  });
});
