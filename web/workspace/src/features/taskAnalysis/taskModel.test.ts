import { describe, expect, it } from 'vitest';

import {
  addCriterion,
  cutToLimit,
  editedTypeOf,
  findVerifyAgentNode,
  followedSelection,
  isDuplicate,
  nextWeight,
  planFromNode,
  replaceCriterion,
  sessionSlugOf,
  stageStatuses,
} from './taskModel';

const plan = (queries: unknown[], criteria: unknown[]) => ({ search_queries: queries, criteria, original_query: 'q' });
const verifyEnd = (content: unknown) => ({ end: { name: 'search_verify_agent', data: { content }, metadata: { original_message: 'from event' } } });

describe('reading the task', () => {
  it.each([
    [
      'fenced JSON with texts and objects',
      '```json\n{"tasks":["a",{"task":"b"},{}],"metadata":{"criteria":["c1",{"description":"c2","name":"n2","weight":3,"type":"time"}],"original_query":"Q"}}\n```',
      { search_queries: ['a', 'b', ''], criteria: [{ description: 'c1', name: 'c1', weight: 1 }, { description: 'c2', name: 'n2', weight: 3, type: 'time' }], original_query: 'Q' },
    ],
    [
      'JSON text with escaped quotes and line breaks',
      '{\\"tasks\\":[\\"a\\"],\\n\\t\\"metadata\\":{\\"criteria\\":[\\"c1\\"],\\"original_query\\":\\"Q\\"}}',
      { search_queries: ['a'], criteria: [{ description: 'c1', name: 'c1', weight: 1 }], original_query: 'Q' },
    ],
    ['an object content', { tasks: ['x'], original_query: 'own' }, { search_queries: ['x'], criteria: [], original_query: 'own' }],
    ['unreadable content', 'not json', { search_queries: [], criteria: [], original_query: 'from event' }],
  ])('%s', (_name, content, expected) => {
    expect(planFromNode(verifyEnd(content))).toEqual(expected);
  });

  it('finds the verify node by its end, cancel or error event only', () => {
    const running = { start: { name: 'search_verify_agent' } };
    const cancelled = { cancel: { name: 'search_verify_agent' } };
    expect(findVerifyAgentNode([running])).toBeNull();
    expect(findVerifyAgentNode([running, cancelled])).toBe(cancelled);
  });
});

describe('edited type', () => {
  const origin = plan(['a'], [{ description: 'c', name: 'c', weight: 1 }]);
  it.each([
    ['nothing changed', origin, null],
    ['only criteria', plan(['a'], []), 'edit_criteria'],
    ['only queries', plan(['a', 'b'], origin.criteria), 'edit_query'],
    ['both', plan(['b'], []), 'edit_all'],
  ])('%s', (_name, current, expected) => {
    expect(editedTypeOf(origin, current)).toBe(expected);
  });
  it('absent lists count as empty', () => {
    expect(editedTypeOf({ original_query: '' } as never, plan([], []))).toBeNull();
  });
});

describe('editing', () => {
  it.each([
    ['same text in other case', ['Alpha', 'beta'], ' BETA ', 0, true],
    ['its own text', ['Alpha', 'beta'], 'beta', 1, false],
    ['new text', ['Alpha'], 'gamma', undefined, false],
  ])('duplicate: %s', (_name, list, text, ignore, expected) => {
    expect(isDuplicate(list, text, ignore)).toBe(expected);
  });

  it.each([
    ['empty list', [], 1],
    ['highest weight', [{ description: 'a', weight: 2 }, { description: 'b', weight: 5 }], 5],
    ['missing weights count as 1', [{ description: 'a' }, 'b'], 1],
  ])('next weight: %s', (_name, list, weight) => {
    expect(nextWeight(list)).toBe(weight);
    expect(addCriterion(list, 'new').at(-1)).toEqual({ description: 'new', name: 'new', weight });
  });

  it('an edited criterion keeps its other fields', () => {
    expect(replaceCriterion([{ description: 'a', name: 'n', weight: 4, type: 'time' }], 0, 'b')).toEqual([
      { description: 'b', name: 'n', weight: 4, type: 'time' },
    ]);
  });

  it.each([
    ['x'.repeat(150), 'x'.repeat(100), true],
    ['x'.repeat(100), 'x'.repeat(100), false],
    ['短'.repeat(120), '短'.repeat(100), true],
  ])('cut to 100 characters', (input, text, cut) => {
    expect(cutToLimit(input)).toEqual({ text, cut });
  });
});

describe('stage statuses', () => {
  it.each([
    ['no nodes', [], false, ['pending', 'pending', 'pending']],
    ['verify started', [{ start: { name: 'search_verify_agent' } }], false, ['loading', 'pending', 'pending']],
    ['verify ended, round running', [{ start: { name: 'search_verify_agent' }, end: { name: 'search_verify_agent' } }], false, ['done', 'done', 'loading']],
    ['round ended', [{ start: { name: 'search_verify_agent' }, end: { name: 'search_verify_agent' } }], true, ['done', 'done', 'done']],
  ])('%s', (_name, nodes, ended, expected) => {
    expect(stageStatuses(nodes as never, ended)).toEqual(expected);
  });
});

describe('following the stream', () => {
  const executor = { start: { name: 'executor_agent' } };
  const verifying = { start: { name: 'search_verify_agent' } };
  const verified = { start: { name: 'search_verify_agent' }, ...verifyEnd('{}') };
  it.each([
    ['nothing yet', [verifying], 3, null],
    ['the executor started', [executor, verifying], 3, { nodeIndex: 1, childIndex: null }],
    ['verified: the last query', [executor, verified], 3, { nodeIndex: 1, childIndex: 2 }],
    ['verified without queries', [verified], 0, { nodeIndex: 1, childIndex: null }],
  ])('%s', (_label, nodes, count, selection) => {
    expect(followedSelection(nodes, count)).toEqual(selection);
  });

  const slug = (content: unknown, ended = true) => ({ start: { name: 'slug_agent' }, ...(ended ? { end: { data: { content } } } : {}) });
  it.each([
    ['fenced JSON', [slug('```json\n{"slug":"graph-nets"}\n```')], 'graph-nets'],
    ['an object', [slug({ slug: 'gnn' })], 'gnn'],
    ['an empty slug', [slug({ slug: '' })], null],
    ['not ended', [slug({ slug: 'gnn' }, false)], null],
    ['no slug step', [{ start: { name: 'executor_agent' } }], null],
  ])('slug from %s', (_label, nodes, found) => {
    expect(sessionSlugOf(nodes)).toBe(found);
  });
});
