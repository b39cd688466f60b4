import { describe, expect, it } from 'vitest';

import type { SurveyRun } from './surveyContent';
import { citationMarker, planRun, referencePaper, reviewLanguage } from './surveySession';

const run = (lang: string, full: boolean, root: string | null, session = 's1'): SurveyRun => ({
  survey_session_id: session,
  survey_root_id: root,
  taxonomy_only: !full,
  lang,
});
const base = { uuid: 's1', language: 'en', library: false, libraryItemIds: () => ['i1', 'i2'] };

describe('run plan', () => {
  it.each([
    ['replays the latest full run without a count', [run('en', true, 'r-en'), run('zh', true, 'r-zh')], {}, 'replay', 'zh', { survey_root_id: 'r-zh' }],
    ['replays the run in the language with a count', [run('en', true, 'r-en'), run('zh', true, 'r-zh')], { perfectCount: '9' }, 'replay', 'en', { survey_root_id: 'r-en' }],
    ['starts with the route count when nothing is there', [], { perfectCount: '9' }, 'start', 'en', { survey_session_id: 's1', taxonomy_only: false, top_n: 9, lang: 'en' }],
    ['leaves the count to the service without one', [], { perfectCount: 'x' }, 'start', 'en', { survey_session_id: 's1', taxonomy_only: false, lang: 'en' }],
    ['starts a library review with the handed-over items', [], { library: true }, 'start', 'en', { item_ids: ['i1', 'i2'], lang: 'en' }],
    ['starts again from the session\'s own preview run', [run('zh', false, 'p1')], { language: 'en' }, 'start', 'en', { survey_root_id: null, taxonomy_only: true, lang: 'zh' }],
  ])('%s', (_label, runs, input, kind, lang, expected) => {
    const plan = planRun(runs, { ...base, ...input });
    expect(plan.kind).toBe(kind);
    expect(plan.lang).toBe(lang);
    expect(plan.kind === 'replay' ? plan.request : plan.params).toMatchObject(expected);
  });

  it('reads the library hand-over only for a library review that starts afresh', () => {
    const reads: string[] = [];
    const libraryItemIds = () => (reads.push('read'), null);
    planRun([run('en', true, 'r1')], { ...base, library: true, libraryItemIds });
    expect(reads).toEqual([]);
    expect(planRun([], { ...base, library: true, libraryItemIds })).toMatchObject({ params: { item_ids: [] } });
    expect(reads).toEqual(['read']);
  });
});

describe('page helpers', () => {
  it.each([
    ['zh-CN', 'zh'],
    ['ZH', 'zh'],
    ['en-US', 'en'],
    ['fr', 'fr'],
    [undefined, 'en'],
  ])('review language of %s is %s', (interfaceLanguage, lang) => {
    expect(reviewLanguage(interfaceLanguage)).toBe(lang);
  });

  it.each([
    [' [12] ', '[12]'],
    ['[a]', null],
    ['see [1]', null],
    [null, null],
  ])('citation marker of %j', (text, marker) => {
    expect(citationMarker(text)).toBe(marker);
  });

  it.each([
    ['keeps an http address and the abstract', { meta: { url: 'https://x.org/p', abstract: 'A' } }, { url: 'https://x.org/p', abstract: 'A' }, 'A'],
    ['drops another address and fills the abstract', { meta: { url: 'javascript:alert(1)' } }, { abstract: 'none' }, 'none'],
    ['takes the abstract from the paper', { abstract: 'B', meta: {} }, {}, 'B'],
  ])('reference paper: %s', (_label, paper, meta, abstract) => {
    const shown = referencePaper(paper, 'none');
    expect(shown.meta).toEqual(meta);
    expect(shown.abstract).toBe(abstract);
  });
});
