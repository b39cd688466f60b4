import { describe, expect, it } from 'vitest';

import { citeRequestOf } from './PaperTools';

describe('the citation request of a paper', () => {
  it.each([
    ['its paper id wins over the record id', { paper_id: 1024, id: 'rp-1', source: 'feed', title: 'T' }, { paperId: '1024', source: 'feed', title: 'T' }],
    ['the record id without a paper id', { id: 'rp-1', title: 'T' }, { paperId: 'rp-1', source: undefined, title: 'T' }],
    ['no id: no citation tool', { title: 'T' }, null],
    ['an empty id: no citation tool', { paper_id: '', title: 'T' }, null],
  ])('%s', (_name, paper, expected) => {
    expect(citeRequestOf(paper)).toEqual(expected);
  });
});
