import { describe, expect, it } from 'vitest';

import type { EventNode, SearchRound, SearchStreamEvent } from '../../entities/chat';
import { getFlatChildren } from '../../entities/chat';
import { buildStepList, getLLMContent, checkHasRag, hasErrorAgentEnd, stepBarText } from './agentTree';
import { extractJsonFromMarkdown, formatScore, groupChunksByTitle, webResultTitle } from './stepContent';

const labels = {
  understandProblem: 'Understanding Questions',
  decomposeProblem: 'Analysing Questions',
  validateConditions: 'Validating Criteria',
  searchValidate: 'Searching & Validating',
};

const rec = (event: string, name: string, runId: string, data: Record<string, unknown> = {}): SearchStreamEvent => ({
  event,
  name,
  run_id: runId,
  data,
  metadata: {},
});

interface Spec {
  id: string;
  start?: string;
  event?: string;
  action?: string;
  end?: boolean | string;
  error?: boolean;
  children?: Spec[];
}

function node(spec: Spec): EventNode {
  const name = spec.start ?? 'x';
  return {
    runId: spec.id,
    depth: 0,
    children: (spec.children ?? []).map(node),
    start: rec(spec.event ?? 'onAgentStart', name, spec.id, spec.action ? { action: spec.action } : {}),
    end: spec.end ? rec('onAgentEnd', typeof spec.end === 'string' ? spec.end : name, spec.id) : undefined,
    error: spec.error ? rec('onAgentError', name, spec.id) : undefined,
  };
}

function round(children: Spec[], rootEnded = false): SearchRound {
  const root = node({ id: 'root', start: 'mx_agent', end: rootEnded, children });
  return { id: 'r_stream', rootNode: root, createdAt: '', isActive: true };
}

const verification = (id: string, ended = true): Spec => ({ id, start: 'verification', action: `Paper ${id}`, end: ended });

describe('step list and bar text', () => {
  const cases: Array<{ name: string; round: SearchRound; criteria: unknown[]; steps: string[]; bar: string }> = [
    {
      name: 'a planner without children is one step, done once it ended',
      round: round([{ id: 'p', start: 'planner_agent', end: true }]),
      criteria: [],
      steps: ['Understanding Questions:done', 'Searching & Validating:pending'],
      bar: 'Understanding Questions',
    },
    {
      name: 'the last pending entry runs: second executor child after done criteria',
      round: round([
        { id: 'p', start: 'planner_agent', end: true },
        {
          id: 'e',
          start: 'executor_agent',
          children: [
            { id: 'e1', start: 'search', action: 'query one', end: true },
            { id: 'e2', start: 'search', action: 'query two' },
          ],
        },
        { id: 'v', start: 'search_verify_agent', end: true },
      ]),
      criteria: ['open data', { description: 'peer reviewed' }, { name: 'recent' }, { description: '' }],
      steps: [
        'Understanding Questions:done',
        'Analysing Questions: query one:done',
        'Analysing Questions: query two:running',
        'Validating Criteria: open data:done',
        'Validating Criteria: peer reviewed:done',
        'Validating Criteria: recent:done',
        'Searching & Validating: query one:pending',
      ],
      bar: 'Analysing Questions: query two',
    },
    {
      name: 'verifications under way run the final entry with the last ended action',
      round: round([
        { id: 'p', start: 'search_planner_agent', end: true },
        {
          id: 'e',
          start: 'executor_agent',
          children: [{ id: 'e1', start: 'search', action: 'q', end: true, children: [verification('a'), verification('b', false)] }],
        },
      ]),
      criteria: ['c'],
      steps: [
        'Understanding Questions:done',
        'Analysing Questions: q:done',
        'Validating Criteria: c:running',
        'Searching & Validating: Paper a:running',
      ],
      bar: 'Searching & Validating: Paper a',
    },
    {
      name: 'an ended round is done throughout',
      round: round(
        [
          { id: 'p', start: 'planner_agent', end: true },
          { id: 'e', start: 'executor_agent', end: true, children: [{ id: 'e1', start: 'search', error: true }] },
        ],
        true,
      ),
      criteria: [],
      steps: ['Understanding Questions:done', 'Analysing Questions:done', 'Searching & Validating:done'],
      bar: 'Searching & Validating',
    },
    {
      name: 'other top-level steps are skipped, and without a running step the one before last shows',
      round: round([
        { id: 'x', start: 'slug_agent', end: true },
        { id: 'p', start: 'planner_agent', event: 'onChainStart' },
        { id: 'q', start: 'planner_agent', end: true },
      ]),
      criteria: [],
      steps: ['Understanding Questions:done', 'Searching & Validating:pending'],
      bar: 'Understanding Questions',
    },
  ];

  it.each(cases)('$name', ({ round: r, criteria, steps, bar }) => {
    const list = buildStepList(r, criteria, labels);
    expect(list.map((entry) => `${entry.title}:${entry.status}`)).toEqual(steps);
    expect(stepBarText(list)).toBe(bar);
  });

  it('a round whose stream stopped before its end runs nothing: the step it was on and the search show as stopped', () => {
    const cut = round([
      { id: 'p', start: 'planner_agent', end: true },
      {
        id: 'e',
        start: 'executor_agent',
        children: [
          { id: 'e1', start: 'search', action: 'query one', end: true },
          { id: 'e2', start: 'search', action: 'query two' },
        ],
      },
      { id: 'v', start: 'verification', children: [verification('v1')] },
    ]);
    const steps = () => buildStepList(cut, [], labels).map((entry) => `${entry.title}:${entry.status}`);
    const running = steps();
    cut.settled = true;
    cut.interrupted = true;
    expect(running).toEqual([
      'Understanding Questions:done',
      'Analysing Questions: query one:done',
      'Analysing Questions: query two:running',
      'Searching & Validating: Paper v1:running',
    ]);
    expect(steps()).toEqual([
      'Understanding Questions:done',
      'Analysing Questions: query one:done',
      'Analysing Questions: query two:stopped',
      'Searching & Validating: Paper v1:stopped',
    ]);
  });

  it('has no steps without a round', () => {
    expect(buildStepList(null, ['c'], labels)).toEqual([]);
    expect(stepBarText([])).toBe('');
  });
});

describe('round readers', () => {
  it('leaves executor runs out of the flat children but visits theirs, breadth first', () => {
    const top = node({
      id: 't',
      children: [
        { id: 'a', start: 'executor_agent', children: [{ id: 'a1' }] },
        { id: 'b', children: [{ id: 'b1' }] },
      ],
    });
    expect(getFlatChildren(top).map((n) => n.runId)).toEqual(['b', 'a1', 'b1']);
  });

  it('finds the answer, errors and library hits depth first', () => {
    const r = round([
      { id: 's', start: 'search', end: true },
      { id: 'l', start: 'llm_agent', end: true },
    ]);
    r.rootNode.children[0].end!.data = { content: JSON.stringify({ search_kb: [{ id: 1 }] }) };
    r.rootNode.children[1].end!.data = { content: 'the answer' };
    expect(hasErrorAgentEnd(r.rootNode)).toBe(true);
    expect(getLLMContent(r.rootNode)).toBe('the answer');
    expect(checkHasRag(r.rootNode)).toBe(true);
    r.rootNode.children[0].end!.data = { content: '{"search_kb": []}' };
    expect(checkHasRag(r.rootNode)).toBe(false);
    expect(hasErrorAgentEnd(round([{ id: 'p', start: 'planner_agent', end: true }]).rootNode)).toBe(false);
  });
});

describe('step contents', () => {
  it.each([
    ['fenced json', 'before\n```json \n{"a": 1}\n```\nafter', { a: 1 }],
    ['plain fence', '```\n[1, 2]\n```', [1, 2]],
    ['escaped bare text', '{\\n\\t\\"thought\\": \\"x\\"}', { thought: 'x' }],
    ['leading json fence without a line break', '```json{"b": true}```', { b: true }],
    ['not json', 'hello', undefined],
    ['not text', 42, undefined],
  ])('extracts %s', (_name, text, value) => {
    expect(extractJsonFromMarkdown(text)).toEqual(value);
  });

  it('groups chunks by title keeping the best score in first-seen order', () => {
    const groups = groupChunksByTitle([
      { score: 0.42, document_detail: { title: 'A' } },
      { score: 0.5, file_name: 'b.pdf' },
      { score: 0.87, document_detail: { title: 'A' } },
      { score: 0.1 },
    ]);
    expect(groups.map((g) => `${g.title}=${formatScore(g.score)}`)).toEqual(['A=87.0%', 'b.pdf=50.0%', '=10.0%']);
  });

  it('titles a web result from its HTML text when it has no title, cut to 50 characters', () => {
    const words = 'abcdefghij'.repeat(8);
    expect(webResultTitle({ title: '', text: `\n\n<style>p{}</style><script>x()</script><p>${words}</p>` })).toBe(
      `${words.slice(0, 50)}...`,
    );
    expect(webResultTitle({ title: 'Own', text: '<p>x</p>' })).toBe('Own');
    expect(webResultTitle({ text: '<b>  short \n text </b>' })).toBe('short text');
  });
});
