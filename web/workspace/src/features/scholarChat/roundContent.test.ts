import { describe, expect, it } from 'vitest';

import {
  documentRowsOf,
  evidenceItemsOf,
  isRoundStopped,
  rejectReasonOf,
  roundAnswerOf,
  roundQuestionOf,
  thinkingItemsOf,
  withQuoteAnchors,
} from './roundContent';
import { ScholarTaskName as T, type ScholarMessage } from './scholarMessages';

const m = (name: string, data: Record<string, unknown> = {}, extra: Partial<ScholarMessage> = {}): ScholarMessage => ({
  session_uuid: 's',
  run_id: 'r',
  data: { metadata: [{ name, round: 'q', data }] },
  ...extra,
});

describe('quote and citation anchors', () => {
  const evidence = { r1: ['first quote', 'second'] };
  it.each([
    ['a quote with its item', 'a [quote_2] b', 'r1', ['<a class="quote-anchor-link" data-run-id="r1" data-quote-index="2" href="#r1second">[2]</a>']],
    ['a quote without item 4 is hidden without href', '[quote_4]', 'r1', ['<a class="quote-anchor-link quote-anchor-hidden" data-run-id="r1" data-quote-index="4">[4]</a>']],
    ['one citation of two numbers', '[citation:2, 3]', 'r1', ['href="#2">[2]</a>', 'href="#3">[3]</a>']],
    ['citations without a run id are hidden', '[citation:1]', '', ['quote-anchor-hidden" data-run-id="" data-quote-index="1">[1]</a>']],
    ['a hostile run id stays one attribute value', '[citation:1]', '"><img src=x onerror=alert(1)>', ['data-run-id="&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"']],
  ])('%s', (_label, text, runId, parts) => {
    const html = withQuoteAnchors(text, runId, evidence);
    for (const part of parts) expect(html).toContain(part);
    expect(html).not.toContain('<img');
  });

  it('encodes the quote target', () => {
    expect(withQuoteAnchors('[quote_1]', 'r1', evidence)).toContain('href="#r1first%20quote"');
  });
});

describe('round states', () => {
  it.each([
    ['no output while idle is stopped', [m(T.LOOP_START)], false, true],
    ['no output while requesting is not', [m(T.LOOP_START)], true, false],
    ['a loop end is not stopped', [m(T.LOOP_START), m(T.LOOP_END)], false, false],
  ])('%s', (_label, messages, creating, stopped) => {
    expect(isRoundStopped(messages, creating)).toBe(stopped);
  });

  it.each([
    ['explicit no_doc', [m(T.MODEL_REJECT, { reject_reason: 'no_doc' })], 'no_doc'],
    ['explicit no_answer', [m(T.MODEL_REJECT, { reject_reason: 'no_answer' })], 'no_answer'],
    ['loop end without answer', [m(T.LOOP_START), m(T.LOOP_END)], 'no_answer'],
    ['loop end after an answer', [m(T.QA_OUTPUT, { content: 'x' }), m(T.LOOP_END)], null],
  ])('rejection: %s', (_label, messages, reason) => {
    expect(rejectReasonOf(messages)).toBe(reason);
  });

  it('titles a round by its loop start when it has no recorded title', () => {
    expect(roundQuestionOf([m(T.LOOP_START, { user_input: 'why?' })])).toBe('why?');
    expect(roundQuestionOf([m(T.LOOP_START, { user_input: 'why?' })], 'given')).toBe('given');
  });

  it('the answer prefers the whole text and takes the last run id', () => {
    const pieces = [m(T.QA_OUTPUT_STREAM, { content: 'Hel', run_id: 'a' }), m(T.QA_OUTPUT_STREAM, { content: 'lo', run_id: 'b' })];
    expect(roundAnswerOf(pieces)).toMatchObject({ text: 'Hello', runId: 'b' });
    expect(roundAnswerOf([...pieces, m(T.QA_OUTPUT, { content: 'Whole', run_id: 'c' })])).toMatchObject({ text: 'Whole', runId: 'c' });
    expect(roundAnswerOf([m(T.EVIDENCE, { run_id: 'c', evidence: ['q'] }), m(T.EVIDENCE, { run_id: 'd', evidence: [] })]).evidence).toEqual({ c: ['q'] });
  });
});

describe('thinking items', () => {
  it('merges by kind and label; the latest message wins and takes its place', () => {
    const items = thinkingItemsOf([
      m(T.SEARCH_START, { query: 'q1' }),
      m(T.READING_START, { title: 'P' }),
      m(T.SEARCH_END, { query: 'q1' }),
      m(T.THINKING_END),
    ]);
    expect(items.map((i) => [i.kind, i.label, i.active])).toEqual([
      ['reading', 'P', true],
      ['searching', 'q1', false],
    ]);
  });
});

describe('evidence items', () => {
  it('list form counts from 1 and drops repeats and blanks', () => {
    const entry = { run_id: 'r', doc_id: 'd', evidence: ['a', '', 'b'], sources: ['S1', 'S2', 'S3'] };
    const items = evidenceItemsOf([m(T.EVIDENCE, entry), m(T.EVIDENCE, entry)]);
    expect(items.map((i) => [i.id, i.evidence, i.source, i.docId])).toEqual([
      [1, 'a', 'S1', 'd'],
      [3, 'b', 'S3', 'd'],
    ]);
  });

  it('section form joins the quote ends and keeps one per id and paper', () => {
    const section = { id: '7', paper_id: 'p', source: 'S', quote_start: 'from', quote_end: 'to', page: 3 };
    const items = evidenceItemsOf([m(T.EVIDENCE, { section_evidences: [section, section] }, { run_id: 'rr' })]);
    expect(items).toEqual([{ id: 7, docId: 'p', evidence: 'from...to', source: 'S', run_id: 'rr', page: 3 }]);
  });
});

describe('document rows', () => {
  const qaList = m(T.THINKING_END, { function: { name: 'qa_list' } });
  it('reading rows first; a final output wins over pieces; blank rows dropped', () => {
    const rows = documentRowsOf([
      qaList,
      m(T.READING_START, { doc_id: 'A', title: 'Paper A' }),
      m(T.READING_START, { doc_id: 'B', title: 'Paper B' }),
      m(T.SQMD_OUTPUT_STREAM, { doc_id: 'C', content: 'c1', run_id: 'rc', title: 'Paper C' }),
      m(T.SQMD_OUTPUT_STREAM, { doc_id: 'A', content: 'a1', run_id: 'ra1' }),
      m(T.SQMD_OUTPUT_STREAM, { doc_id: 'A', content: 'a2', run_id: 'ra2' }),
      m(T.SQMD_OUTPUT_STREAM, { doc_id: 'B', content: 'partial', run_id: 'rb' }),
      m(T.SQMD_OUTPUT, { doc_id: 'B', content: 'final B', run_id: 'rb' }),
    ]);
    expect(rows.map((r) => [r.doc_id, r.title, r.content, r.run_id])).toEqual([
      ['A', 'Paper A', 'a1a2', 'ra1'],
      ['B', 'Paper B', 'final B', 'rb'],
      ['C', 'Paper C', 'c1', 'rc'],
    ]);
  });

  it('a round that is not multi-document has no rows', () => {
    expect(documentRowsOf([m(T.SQMD_OUTPUT, { doc_id: 'A', content: 'x' })])).toEqual([]);
  });
});
