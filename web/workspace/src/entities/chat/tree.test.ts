import { describe, expect, it } from 'vitest';

import {
  getAllVerificationContent,
  getAllVerificationContents,
  getLumaroNumberVersion,
  getSummaryVerification,
  getVerificationContent,
  isVerification,
  list2Tree,
  tree2List,
  type StepNode,
} from './tree';

const strip = (nodes: unknown): unknown =>
  (nodes as Record<string, unknown>[]).map((n) => ({ id: n.id, level: n.level, children: strip(n.children) }));

describe('list2Tree', () => {
  it.each([
    ['child before parent', [{ id: 2, parent_id: 1 }, { id: 1, parent_id: null }], [{ id: 1, level: 0, children: [{ id: 2, level: 1, children: [] }] }]],
    ['parent never listed', [{ id: 2, parent_id: 9 }], []],
    ['null, missing and 0 are roots; "0" is not', [{ id: 1, parent_id: null }, { id: 2 }, { id: 3, parent_id: 0 }, { id: 4, parent_id: '0' }], [
      { id: 1, level: 0, children: [] },
      { id: 2, level: 0, children: [] },
      { id: 3, level: 0, children: [] },
    ]],
    ['items without id are skipped', [{ parent_id: null }, { id: 'a' }], [{ id: 'a', level: 0, children: [] }]],
    ['empty', [], []],
  ])('%s', (_name, items, expected) => {
    expect(strip(list2Tree(items as Record<string, unknown>[]))).toEqual(expected);
  });

  it('a repeated id merges into the node; an own children member replaces the collected ones', () => {
    const roots = list2Tree([
      { id: 1, parent_id: null, name: 'a' },
      { id: 2, parent_id: 1 },
      { id: 1, parent_id: null, name: 'b', children: [] },
    ]);
    expect(roots[0]).toMatchObject({ name: 'b', children: [] });
  });

  it('custom keys, root parent and base level', () => {
    const roots = list2Tree([{ id: 'x', up: 'top' }, { id: 'y', up: 'x' }], 'up', 'kids', 'top', 3);
    expect(roots).toEqual([{ id: 'x', up: 'top', level: 3, kids: [{ id: 'y', up: 'x', level: 4, kids: [] }] }]);
  });
});

describe('tree2List', () => {
  it('generates ids for roots without one', () => {
    expect(tree2List([{ name: 'a' }, { name: 'b' }]).map((r) => r.id)).toEqual(['__gen_id_1', '__gen_id_2']);
  });

  it('depth first, levels, parent keys and duplicate ids', () => {
    const list = tree2List([
      { id: '__gen_id_1', children: [{ id: 'c', children: [{ name: 'deep' }] }, { id: 'c', parent_id: 'own' }] },
      { id: 'r2', children: null },
    ]);
    expect(list).toEqual([
      { id: '__gen_id_1', level: 0 },
      { id: 'c', level: 1, parent_id: '__gen_id_1' },
      { id: '__gen_id_2', name: 'deep', level: 2, parent_id: 'c' },
      { id: '__gen_id_3', parent_id: 'own', level: 1 },
      { id: 'r2', level: 0 },
    ]);
  });

  it('keeps children when asked', () => {
    const child = { id: 'k' };
    expect(tree2List([{ id: 'r', children: [child] }], 'parent_id', 'children', null, true)[0].children).toEqual([child]);
  });
});

const criteria = [
  { name: 'year', description: 'Published after 2020', type: 'time' },
  { name: 'topic', description: '', type: 'content' },
];

function endNode(lumaro: string | null, content: unknown, name = 'verification'): StepNode {
  return {
    runId: 'run-1',
    start: { name },
    end: {
      name,
      created_at: '2025-01-01T00:00:00Z',
      metadata: lumaro === null ? {} : { lumaro },
      data: { content: typeof content === 'string' ? content : JSON.stringify(content), metadata: { criteria } },
    },
    children: [],
  };
}

const second = (...assessments: [string, string][]) => ({
  summary: 'S',
  criteria_assessment: assessments.map(([criterion_id, assessment]) => ({ criterion_id, assessment })),
});

describe('verification outcome (desktop versions 20250906, 20251020)', () => {
  it.each([
    ['Lumaro-20250906', 20250906],
    ['20251020', 20251020],
    ['Lumaro-abc', null],
    [null, null],
  ])('getLumaroNumberVersion(%s)', (text, expected) => {
    expect(getLumaroNumberVersion(text)).toBe(expected);
  });

  it.each([
    // name, lumaro, J, isVerification, matchLevel (content), all match, all level
    ['first format "Partial"', 'Lumaro-20250906', { matches: 'Partial', reasoning: 'R' }, true, 'partial', 'yes', 'partial'],
    ['first format yes without version', null, { matches: 'yes' }, true, 'perfect', 'yes', 'perfect'],
    ['first format no', 'Lumaro-20250906', { matches: 'No' }, false, null, 'no', 'no'],
    ['first format other text', 'Lumaro-20250906', { matches: 'maybe' }, true, null, 'no', undefined],
    ['version between the two', 'Lumaro-20251001', { matches: 'yes' }, false, null, null, null],
    ['version older than the first', 'Lumaro-20240101', { matches: 'yes' }, false, null, null, null],
    ['second format, one support', 'Lumaro-20251020', second(['criterion_2', 'support']), true, 'perfect', 'yes', 'perfect'],
    ['second format, one somewhat', 'Lumaro-20260101', second(['criterion_2', 'somewhat_support']), true, 'partial', 'yes', 'partial'],
    ['second format, all support', 'Lumaro-20251020', second(['criterion_1', 'support'], ['criterion_2', 'support']), true, 'perfect', 'yes', 'perfect'],
    ['second format, only the time criterion supports', 'Lumaro-20251020', second(['criterion_1', 'somewhat_support'], ['criterion_2', 'no']), false, null, 'no', 'no'],
    ['second format, content criterion supports', 'Lumaro-20251020', second(['criterion_1', 'no'], ['criterion_2', 'support']), true, 'partial', 'yes', 'partial'],
    ['second format, number past the list counts', 'Lumaro-20251020', second(['criterion_7', 'support'], ['criterion_1', 'no']), true, 'partial', 'yes', 'partial'],
    ['second format, unparsable number does not count', 'Lumaro-20251020', second(['criterion_x', 'support'], ['criterion_1', 'no']), false, null, 'no', 'no'],
    ['second format without assessments', 'Lumaro-20251020', { summary: 'S' }, false, null, null, null],
  ])('%s', (_name, lumaro, j, verified, level, allMatch, allLevel) => {
    const node = endNode(lumaro, j);
    expect(isVerification(node)).toBe(verified);
    expect(getVerificationContent(node)?.matchLevel ?? null).toBe(level);
    const all = getAllVerificationContent(node);
    expect(all?.match ?? null).toBe(allMatch);
    if (all) expect(all.matchLevel).toBe(allLevel);
    if (all) expect(all).not.toHaveProperty('criteria');
  });

  it('content records: first format keeps the criteria list, second names the partial criteria', () => {
    const first = getVerificationContent(endNode('Lumaro-20250906', { matches: 'yes', reasoning: 'because' }));
    expect(first).toMatchObject({ content: 'because', criteria, match: 'yes', nodeId: 'run-1', timestamp: '2025-01-01T00:00:00Z' });
    const partial = getVerificationContent(endNode('Lumaro-20251020', second(['criterion_1', 'no'], ['criterion_2', 'support'], ['criterion_9', 'support'])));
    expect(partial).toMatchObject({ content: 'S', criteria: ['topic', ''], matchLevel: 'partial' });
    const perfect = getVerificationContent(endNode('Lumaro-20251020', second(['criterion_1', 'support'])));
    expect(perfect?.criteria).toEqual(['Published after 2020', 'topic']);
  });

  it('an end event of another name: isVerification false in the first format, no content', () => {
    const node = endNode('Lumaro-20250906', { matches: 'yes' }, 'executor_agent');
    expect(isVerification(node)).toBe(false);
    expect(getVerificationContent(node)).toBeNull();
    expect(isVerification({ start: { name: 'verification' } })).toBe(false);
  });

  it('getAllVerificationContents walks the round depth first', () => {
    const a = endNode(null, { matches: 'yes' });
    a.runId = 'a';
    const b = endNode(null, { matches: 'partial' });
    b.runId = 'b';
    const c = endNode(null, { matches: 'no' });
    const root: StepNode = { runId: 'root', children: [{ runId: 'x', children: [a] }, c, b] };
    expect(getAllVerificationContents({ rootNode: root }).map((v) => v.nodeId)).toEqual(['a', 'b']);
    expect(getAllVerificationContents(null)).toEqual([]);
  });

  it.each([
    ['no metadata', {}, null],
    ['no version, no summary: first explanation', { metadata: { criteria_assessment: [{ explanation: 'E' }] } }, 'E'],
    ['summary without version', { metadata: { summary: 'S', model_version: '' } }, 'S'],
    ['new version', { metadata: { summary: 'S', model_version: 'Lumaro-20251020' } }, 'S'],
    ['old version', { metadata: { summary: 'S', model_version: 'Lumaro-20250906' } }, null],
  ])('getSummaryVerification: %s', (_name, record, expected) => {
    expect(getSummaryVerification(record)).toBe(expected);
  });
});
