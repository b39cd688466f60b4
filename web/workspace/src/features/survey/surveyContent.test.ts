import { describe, expect, it } from 'vitest';

import type { SearchStreamEvent } from '../../entities/chat';
import {
  bodySections,
  buildOutline,
  chooseRun,
  findReference,
  generatePaperCitation,
  matchSection,
  menuEntries,
  normalizeTaxonomy,
  uniqueReferences,
  type SurveyRun,
  type TreeNode,
} from './surveyContent';

const section = (title: string, number: string, order: number, content = `text of ${title}`) =>
  ({
    event: 'onAgentEnd',
    name: 'section_agent',
    data: { content, action: title, metadata: { title, section_number: number, sort_order: order, action_name: title } },
    metadata: {},
  }) as SearchStreamEvent;

const run = (lang: string, full = true, id = lang): SurveyRun => ({
  survey_session_id: 's',
  survey_root_id: id,
  taxonomy_only: !full,
  lang,
});

describe('run choice', () => {
  const runs = [run('en', true, 'en1'), run('zh', true, 'zh1'), run('en', true, 'en2'), run('zh', false, 'zh-preview')];
  it.each([
    ['with a count, the same language', { hasCount: true }, 'zh', 'zh1'],
    ['without a count, the latest full run', { hasCount: false }, 'zh', 'en2'],
    ['useLatestRun false overrides the route', { hasCount: false, useLatestRun: false }, 'zh', 'zh1'],
    ['no run in the language', { hasCount: true }, 'ja', undefined],
  ])('%s', (_label, options, lang, root) => {
    expect(chooseRun(runs, lang, options)?.survey_root_id).toBe(root);
  });
  it('a preview-only session has no full run to replay', () => {
    expect(chooseRun([run('en', false)], 'en', { hasCount: false })).toBeUndefined();
  });
});

const tree: TreeNode = {
  title: 'Root',
  children: [
    { title: 'Methods', children: [{ title: 'Deep', children: [{ title: '[1] paper', children: [] }] }, { title: 'Shallow', children: [] }] },
    { title: 'Data', children: [{ title: '[2] leaf', children: [] }] },
    { title: 'Gone', children: 0 },
    'not an object' as unknown as TreeNode,
  ],
};

describe('outline and menu numbering', () => {
  it('numbers the top level from 2 between the fixed head and tail items, dropping the last level', () => {
    const outline = buildOutline(tree, 'zh');
    expect(outline.map((item) => [item.title, item.key, item.index])).toEqual([
      ['摘要', 'Abstract', undefined],
      ['引言', 'Introduction', 1],
      ['Methods', 'Methods', 2],
      ['Data', 'Data', 3],
      ['总结', 'Summary', undefined],
    ]);
    expect(outline[2].children.map((child) => [child.title, child.children.length])).toEqual([
      ['Deep', 0],
      ['Shallow', 0],
    ]);
    expect(outline[3].children).toEqual([]);
    expect(buildOutline(null, 'en')).toEqual([]);
  });

  it('gives menu paths', () => {
    const menu = menuEntries(buildOutline(tree, 'en'));
    const flat: [string, number][] = [];
    const walk = (entries: typeof menu) => entries.forEach((e) => (flat.push([`${e.path} ${e.title}`, e.level]), walk(e.children)));
    walk(menu);
    expect(flat).toEqual([
      [' Abstract', 0],
      ['1. Introduction', 0],
      ['2. Methods', 0],
      ['2.1 Deep', 1],
      ['2.2 Shallow', 1],
      ['3. Data', 0],
      ['4. Summary', 0],
    ]);
  });
});

describe('section matching', () => {
  const records = [
    section('Summary', '', 9),
    section('Other name', '2.1', 2),
    section('Data sets', '3', 3),
    section('Abstract', '', 0),
  ];
  it.each([
    ['a number matches whatever the title', '2.1 Methods', 'Other name'],
    ['full-width dots read as dots', '2．1 Methods', 'Other name'],
    ['a name without numbers', 'data sets', 'Data sets'],
    ['the summary by title only', 'SUMMARY', 'Summary'],
    ['no match', '7 Unknown', undefined],
  ])('%s', (_label, title, found) => {
    expect(matchSection(title, records)?.data?.metadata?.title).toBe(found);
  });

  it('body sections follow the outline, unknown ones last, head titles skipped', () => {
    const outline = buildOutline({ title: 'R', children: [{ title: '2 Methods', children: [] }, { title: '3 Data', children: [] }] }, 'en');
    const body = bodySections(outline, [section('Extra', '9', 1), section('Data', '3', 2), section('Methods', '2', 3), section('Abstract', '', 0)]);
    expect(body.map((item) => item.title)).toEqual(['2 Methods', '3 Data', '9 Extra']);
  });
});

describe('taxonomy content forms', () => {
  const inner = { taxonomy_tree: { title: 'T', children: [] }, top_papers: [{ id: '[1]' }] };
  it.each([
    ['an object', inner, 'T'],
    ['JSON text', JSON.stringify(inner), 'T'],
    ['a history list', { history: [{ metadata: { name: 'taxonomy_agent', event: 'onAgentEnd', data: { content: inner } } }] }, 'T'],
    ['broken text', '{', undefined],
  ])('%s', (_label, content, title) => {
    expect(normalizeTaxonomy(content)?.taxonomy_tree?.title).toBe(title);
  });
});

describe('citations', () => {
  const paper = (meta: Record<string, unknown>, id = '1') => ({ id, meta: { authors: 'A. Smith, B. Lee', title: 'Deep nets.', ...meta } });
  it.each([
    ['a conference paper', { conference_journal_type: 'Conference Paper', venue: 'ICML', year: 2021 }, 'A. Smith, B. Lee. Deep nets[C]//ICML., 2021.'],
    ['a journal', { conference_journal_type: 'journal', conference_journal: ' Nature ', year: 2020 }, 'A. Smith, B. Lee. Deep nets[J]. Nature, 2020.'],
    ['an unknown kind without journal or year', { conference_journal_type: 'misc' }, 'A. Smith, B. Lee. Deep nets[J]. .'],
    ['a book', { conference_journal_type: 'book', edition: '2nd', year: 1999 }, 'A. Smith, B. Lee. Deep nets[M]. 2nd. 1999.'],
    ['no title', { title: '', conference_journal_type: 'proceedings' }, 'A. Smith, B. Lee. Untitled[C].'],
  ])('%s', (_label, meta, citation) => {
    expect(generatePaperCitation(paper(meta))).toEqual([{ id: '1', citation }]);
  });

  it('keeps one reference per citation text and finds markers with or without brackets', () => {
    const papers = [paper({ year: 1 }, '[3]'), paper({ year: 1 }, '[4]'), paper({ year: 2 }, '5')];
    expect(uniqueReferences(papers).map((entry) => entry.paper.id)).toEqual(['[3]', '5']);
    expect(findReference(papers, '[3]')?.id).toBe('[3]');
    expect(findReference(papers, '3')?.id).toBe('[3]');
    expect(findReference(papers, '[5]')?.id).toBe('5');
    expect(findReference(papers, '[9]')).toBeUndefined();
  });
});
