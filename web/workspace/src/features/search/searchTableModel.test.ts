import { describe, expect, it } from 'vitest';

import {
  applyBatch,
  canAddColumn,
  collectBatch,
  failureReason,
  fixedCellText,
  headerCheckState,
  moveColumn,
  projectCellPatch,
  readHiddenColumns,
  rebuildCellMap,
  resizedWidth,
  scrollWidthOf,
  settlePending,
  shownCellPatch,
  splitColumns,
  toggleAll,
  toggleRow,
  type CellMap,
} from './searchTableModel';

const method = { table_name: 'method', describe: 'the method' };
const task = { table_name: 'task', describe: 'the task' };
const statuses = (map: CellMap) =>
  Object.fromEntries([...map].map(([id, row]) => [id, Object.fromEntries([...row].map(([k, c]) => [k, c.status]))]));

describe('cell map and batches', () => {
  it('keeps finished cells across rebuilds and asks only for what is missing', () => {
    let map = rebuildCellMap(new Map(), ['r1'], [method]);
    expect(collectBatch(map)).toEqual({ runIds: ['r1'], fields: [method] });
    applyBatch(map, { items: { method: [{ run_id: 'r1', content: '<b>GNN</b>' }] } });
    settlePending(map, 'not returned');
    map = rebuildCellMap(map, ['r1', 'r2'], [method, task]);
    expect(statuses(map)).toEqual({
      r1: { method: 'success', task: 'pending' },
      r2: { method: 'pending', task: 'pending' },
    });
    expect(map.get('r1')?.get('method')?.content).toBe('<b>GNN</b>');
    expect(collectBatch(map)).toEqual({ runIds: ['r1', 'r2'], fields: [task, method] });
  });

  it.each([
    ['an unanswered cell turns into Retry', { items: { method: [] } }, 'error', 'not returned'],
    ['a failed batch turns every pending cell into Retry', null, 'error', 'not returned'],
    ['an answered cell succeeds', { items: { method: [{ run_id: 'r1', content: 'x' }] } }, 'success', undefined],
  ])('%s', (_name, answer, status, error) => {
    const map = rebuildCellMap(new Map(), ['r1'], [method]);
    applyBatch(map, answer);
    settlePending(map, 'not returned');
    expect(map.get('r1')?.get('method')).toMatchObject({ status, error });
  });

  it('a batch fails only the cells it asked for, and a later answer clears the reason', () => {
    const map = rebuildCellMap(new Map(), ['r1', 'r2'], [method, task]);
    settlePending(map, 'batch failed', { runIds: ['r1'], fields: [method] });
    expect(statuses(map)).toEqual({ r1: { method: 'error', task: 'pending' }, r2: { method: 'pending', task: 'pending' } });
    expect(map.get('r1')?.get('method')?.error).toBe('batch failed');
    applyBatch(map, { items: { method: [{ run_id: 'r1', content: 'GNN' }] } });
    expect(map.get('r1')?.get('method')).toMatchObject({ status: 'success', error: undefined, content: 'GNN' });
  });

  it.each([
    ['an error with a message', new Error('batch failed'), 'batch failed'],
    ["the service's error object", new Error('{"code":500,"message":"batch failed"}'), 'batch failed'],
    ['an error object without a message', new Error('{"code":500}'), '{"code":500}'],
    ['an error without one', new Error('  '), 'fallback'],
    ['a text', 'offline', 'offline'],
    ['anything else', { code: 500 }, 'fallback'],
  ])('the reason of a failed batch: %s', (_name, error, reason) => {
    expect(failureReason(error, 'fallback')).toBe(reason);
  });

  it('reads project answers keyed by run id', () => {
    const map = rebuildCellMap(new Map(), ['r1'], [method]);
    applyBatch(map, { items: { r1: [{ table_name: 'method', content: 'P' }] } }, 'runId');
    expect(map.get('r1')?.get('method')).toMatchObject({ status: 'success', content: 'P' });
  });

  it('an error cell set back to pending is asked for again (Retry)', () => {
    const map = rebuildCellMap(new Map(), ['r1', 'r2'], [method]);
    settlePending(map, 'not returned');
    map.get('r2')!.get('method')!.status = 'pending';
    // Error cells have no content and are asked for too; Retry asks for its row alone.
    expect(collectBatch(map)?.runIds).toEqual(['r1', 'r2']);
  });
});

describe('columns', () => {
  it('splits deleted definitions and moves columns with restore at the end', () => {
    const lists = splitColumns([method, task, { table_name: 'problem', describe: 'p', deleted_at: '2024' }]);
    expect(lists.deleted.map((c) => c.table_name)).toEqual(['problem']);
    const deleted = moveColumn(lists, 'method', 'deleted');
    expect(deleted.active.map((c) => c.table_name)).toEqual(['task']);
    const restored = moveColumn(deleted, 'method', 'active');
    expect(restored.active.map((c) => c.table_name)).toEqual(['task', 'method']);
    expect(moveColumn(restored, 'absent', 'deleted')).toBe(restored);
  });

  it.each([
    ['name', 'prompt', true],
    ['  ', 'prompt', false],
    ['name', ' \n ', false],
  ])('adding %j / %j is allowed: %s', (name, prompt, ok) => {
    expect(canAddColumn(name, prompt)).toBe(ok);
  });

  it.each([
    [120, -100, 80],
    [120, 30.4, 150],
    [80, -1, 80],
  ])('width %d dragged by %d is %d', (start, delta, width) => {
    expect(resizedWidth(start, delta)).toBe(width);
  });

  it('scroll width counts the checkbox column and assumes 120 px for columns without a width', () => {
    expect(scrollWidthOf([320, undefined, 80])).toBe(40 + 320 + 120 + 80);
  });

  it.each([
    ['a list of keys', ['venue', 'year'], ['venue', 'year']],
    ['unknown keys and the title are dropped', ['venue', 'bogus', 'title'], ['venue']],
    ['anything else', 'venue', []],
  ])('hidden list: %s', (_name, raw, keys) => {
    expect(readHiddenColumns(raw)).toEqual(keys);
  });
});

describe('selection', () => {
  it.each([
    [['a', 'b'], ['a', 'b'], 'all', []],
    [['a', 'b'], ['a'], 'some', ['a', 'b']],
    [['a', 'b'], [], 'none', ['a', 'b']],
    [['a'], ['a', 'z'], 'all', []],
  ])('visible %j selected %j', (visible, selected, state, after) => {
    expect(headerCheckState(visible, selected)).toBe(state);
    expect(toggleAll(visible, selected)).toEqual(after);
  });

  it.each([
    [['a'], 'b', ['a', 'b']],
    [['a', 'b'], 'a', ['b']],
    [[], 'a', ['a']],
  ])('row checkbox: selected %j, toggling %s', (selected, id, after) => {
    expect(toggleRow(selected, id)).toEqual(after);
  });
});

describe('fixed cells', () => {
  const paper = {
    authors: 'A, B, C, D, E',
    authorships: [{ institutions: [{ display_name: 'MIT' }, { display_name: 'MIT' }, { display_name: 'ETH' }] }],
    cites: 12,
    venue: 'Nature',
    jcr: { if: 4.2, if_quartile: 'Q1' },
    year: '0',
  };
  it.each([
    ['authors', 'A, B, D, E'],
    ['affiliation', 'MIT - ETH'],
    ['citations', '12'],
    ['jcr', 'Q1'],
    ['if', '4.2'],
    ['year', ''],
    ['matchResult', 'Perfect'],
  ] as const)('%s', (key, expected) => {
    expect(fixedCellText(key, paper, 'T', 'perfect')).toBe(expected);
  });

  it.each([
    ['authors', ' A ,B,, C ', { authors: ['A', 'B', 'C'] }, { authors: 'A, B, C' }],
    ['year', '2021', { publish_date: '2021-01-01' }, { year: '2021' }],
    ['title', 'New', { title: 'New' }, { title: 'New' }],
  ])('project patch of %s, and what the table shows of it', (key, value, patch, shown) => {
    expect(projectCellPatch(key, value)).toEqual(patch);
    expect(shownCellPatch(key, value)).toEqual(shown);
  });
});
