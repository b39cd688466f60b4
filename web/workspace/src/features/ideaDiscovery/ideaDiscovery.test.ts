import {
  DEFAULT_TASK_DURATION,
  PROGRESS_CACHE_KEY,
  checkSelection,
  composeUserPrompt,
  estimateProgress,
  formatFileSize,
  historyTitle,
  planTitle,
  readProgressCache,
} from './ideaDiscovery';

const MIB = 1024 * 1024;

test.each([
  [
    'en',
    { researchTitle: 'RAG eval', problemDefinition: 'Metrics disagree' },
    'Please answer in English, even if my prompt is in Chinese.\n \n\n # 研究标题 #\nRAG eval \n\n # 问题定义 #\nMetrics disagree',
  ],
  [
    'zh-CN',
    { researchTitle: 'T', problemDefinition: '', contributionType: 'C', skillBackground: '  ', avoidDirections: 'A' },
    '即使我的提示是英文的，也请用中文回答。\n \n\n # 研究标题 #\nT \n\n # 希望做出的贡献 #\nC \n\n # 明确不想做的方向 #\nA',
  ],
])('the prompt in %s skips empty fields', (language, values, expected) => {
  expect(composeUserPrompt(values, language)).toBe(expected);
});

test.each([
  [composeUserPrompt({ researchTitle: 'My topic', problemDefinition: 'p' }, 'en'), 'x', 'My topic'],
  [composeUserPrompt({ researchTitle: 'My topic' }, 'en'), 'Stored', 'Stored'],
  ['a # only # two', 'Kept title', 'Kept title'],
  ['no hashes', '', 'Idea Discovery'],
  ['#a# Picked #b', 't', 'Picked'],
])('history title of %j', (prompt, title, expected) => {
  expect(historyTitle(prompt, title)).toBe(expected);
});

describe('progress', () => {
  const start = 1_000_000;
  const entry = { startTime: start, endTime: start + DEFAULT_TASK_DURATION, progress: 0 };
  test.each([
    [0, 0],
    [4.5, 21],
    [9, 42],
    [10, 47],
    [19.9, 94],
    [60, 95],
  ])('after %f min the estimate is %i %%', (minutes, percent) => {
    expect(estimateProgress(entry, start + minutes * 60_000)).toBe(percent);
  });

  test('a stored higher value is never lowered', () => {
    expect(estimateProgress({ ...entry, progress: 60 }, start + 60_000)).toBe(60);
  });

  test('the cache is plain JSON by workflow id; unreadable content counts as empty', () => {
    window.localStorage.setItem(PROGRESS_CACHE_KEY, JSON.stringify({ w1: entry }));
    expect(readProgressCache()).toEqual({ w1: entry });
    window.localStorage.setItem(PROGRESS_CACHE_KEY, '{broken');
    expect(readProgressCache()).toEqual({});
  });
});

test.each([
  [[{ size: 1 }, { size: 1 }, { size: 1 }, { size: 1 }], 0, 'tooMany'],
  [[{ size: 1 }, { size: 1 }, { size: 1 }], 2, 'tooMany'],
  [[{ size: 1 }], 2, null],
  [[{ size: 10 * MIB }], 0, null],
  [[{ size: 10 * MIB + 1 }], 0, 'tooLarge'],
  [[{ size: 11 * MIB }], 0, 'tooLarge'],
])('a selection %j beside %i listed: %s', (files, listed, problem) => {
  expect(checkSelection(files, listed)).toBe(problem);
});

test.each([
  [1023, '1023 B'],
  [1024, '1.0 KB'],
  [1536, '1.5 KB'],
  [10 * MIB, '10.0 MB'],
  [3 * 1024 * MIB, '3.0 GB'],
])('%i bytes read %s', (bytes, text) => expect(formatFileSize(bytes)).toBe(text));

test.each([
  ['# Plan A\n\nbody', 'Plan A'],
  ['## Not level one\n', ''],
  ['#NoSpace', ''],
])('plan title of %j', (plan, title) => expect(planTitle(plan)).toBe(title));
