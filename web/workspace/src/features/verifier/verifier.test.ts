import { describe, expect, it } from 'vitest';

import type { VerificationContent } from '../../entities/chat';
import {
  getVerifierInfo1,
  hasErrorOrVerifierAgentEnd,
  hasErrorVerifierAgent,
  passesVerifierFilter,
  sortVerifierContents1,
} from './verifier';

type Rec = Record<string, unknown>;

const result = (id: string, paper: Rec, extra: Partial<VerificationContent> = {}): VerificationContent =>
  ({
    content: '',
    match: 'yes',
    matchLevel: 'perfect',
    nodeId: id,
    timestamp: 0,
    node: { runId: id, end: { name: 'verification', data: { metadata: paper } } },
    ...extra,
  }) as VerificationContent;

const ids = (list: VerificationContent[]) => list.map((r) => r.nodeId);

describe('sortVerifierContents1', () => {
  const list = [
    result('a', { year: '0', citations: 5, final_score: 0.2 }, { matchLevel: 'partial', timestamp: 1 }),
    result('b', { year: 1999, citations: 50, final_score: 0.9 }, { timestamp: 2 }),
    result('c', { year: 'abc', final_score: 0.9 }, { timestamp: 1 }),
    result('d', { year: '2021', citations: '7', final_score: 0.5 }, { matchLevel: 'no' as never, timestamp: 0 }),
  ];
  it.each([
    ['most-citations', ['b', 'd', 'a', 'c']],
    ['newest', ['d', 'b', 'a', 'c']],
    ['general', ['c', 'b', 'a', 'd']],
    ['anything else', ['c', 'b', 'a', 'd']],
  ])('%s', (sort, order) => {
    expect(ids(sortVerifierContents1(list, sort))).toEqual(order);
    expect(ids(list)).toEqual(['a', 'b', 'c', 'd']);
  });
});

describe('passesVerifierFilter', () => {
  const options = { years: ['2020', '2021'], criteria: ['x', 'y'], relevance: ['Perfect', 'Partial'] };
  const noYear = result('n', {}, { criteria: ['x'] });
  const y2020 = result('p', { year: 2020 }, { criteria: ['y'], matchLevel: 'partial' });
  const noCriteria = result('c', { year: '2021' }, { criteria: [] });
  it.each<[string, Rec, VerificationContent, boolean]>([
    ['no filter', {}, noYear, true],
    ['every year selected keeps a missing year', { years: ['2020', '2021'], options }, noYear, true],
    ['one year deselected drops a missing year', { years: ['2020'], options }, noYear, false],
    ['one year deselected keeps that year', { years: ['2020'], options }, y2020, true],
    ['empty years drop all', { years: [], options }, y2020, false],
    ['every criterion drops results without criteria', { criteria: ['x', 'y'], options }, noCriteria, false],
    ['a selected criterion keeps', { criteria: ['y'], options }, y2020, true],
    ['an unselected criterion drops', { criteria: ['x'], options }, y2020, false],
    ['empty criteria drop', { criteria: [], options }, y2020, false],
    ['both levels pass', { relevance: ['Perfect', 'Partial'], options }, y2020, true],
    ['perfect only drops partial', { relevance: ['Perfect'], options }, y2020, false],
    ['partial only keeps partial', { relevance: ['Partial'], options }, y2020, true],
    ['no level fails a single relevance', { relevance: ['Perfect'] }, result('z', {}, { matchLevel: undefined }), false],
    ['empty relevance drops', { relevance: [], options }, y2020, false],
  ])('%s', (_name, filters, item, expected) => {
    expect(passesVerifierFilter(item, filters)).toBe(expected);
  });
});

describe('getVerifierInfo1', () => {
  const authorships = [
    { institutions: [{ display_name: 'MIT' }, { display_name: 'ETH' }] },
    { institutions: [{ display_name: 'MIT' }] },
  ];
  it.each<[string, Rec, string]>([
    [
      'every part',
      { authors: 'A, B, C, D, E', venue: 'Nature', year: 2020, authorships, url: 'https://www.nature.com/x' },
      'A, B, D, E - Nature, 2020 - MIT - ETH - nature.com',
    ],
    ['four authors stay', { authors: 'A, B, C, D', year: '0' }, 'A, B, C, D'],
    ['venue without year', { venue: 'ICML', year: '0', url: 'arxiv.org' }, 'ICML - arxiv.org'],
    ['year alone', { year: 2001 }, '2001'],
    ['long venue cut', { venue: 'v'.repeat(120) }, `${'v'.repeat(100)}...`],
    ['nothing', {}, ''],
  ])('%s', (_name, paper, expected) => {
    expect(getVerifierInfo1(result('i', paper))).toBe(expected);
  });
});

describe('round checks', () => {
  const verdict = { name: 'verification', data: { content: '{"matches":"yes","reasoning":"ok"}', metadata: {} } };
  const moderation = { name: 'error', data: { error: 'ModerationBlocked' } };
  const failure = { name: 'error', data: { error: 'boom' } };
  const round = (...children: Rec[]) => ({ rootNode: { runId: 'r', children } as never });
  it.each<[string, Rec[], boolean, boolean]>([
    ['a verdict', [{ runId: 'v', end: verdict }], true, false],
    ['a moderation block only', [{ runId: 'm', error: moderation }], false, false],
    ['a real error', [{ runId: 'e', error: failure }], true, true],
    ['nested verdict', [{ runId: 'x', children: [{ runId: 'v', end: verdict }] }], true, false],
    ['nothing', [{ runId: 'x' }], false, false],
  ])('%s', (_name, children, endOrError, errorOnly) => {
    expect(hasErrorOrVerifierAgentEnd(round(...children))).toBe(endOrError);
    expect(hasErrorVerifierAgent(round(...children))).toBe(errorOnly);
  });
});
