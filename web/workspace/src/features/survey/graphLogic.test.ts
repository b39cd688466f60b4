import { describe, expect, it } from 'vitest';

import { TaskStatus } from '../../entities/chat';
import type { TreeNode } from './surveyContent';
import {
  generateAction,
  nextHidden,
  panelView,
  previewExpected,
  previewStep,
  shownTaxonomyTree,
  type ExpectedInputs,
  type PanelInputs,
  type PreviewInputs,
} from './graphLogic';

describe('panel show and hide', () => {
  it.each([
    ['0 hides', false, false, 0, true],
    ['1 keeps hidden', true, false, 1, true],
    ['1 keeps shown', false, false, 1, false],
    ['2 shows', true, false, 2, false],
    ['closed by the user stays hidden', true, true, 9, true],
  ])('%s', (_label, hidden, closed, count, out) => {
    expect(nextHidden(hidden, closed, count)).toBe(out);
  });
});

describe('generate button', () => {
  it.each([
    [TaskStatus.COMPLETED, 0, true, 'noResults'],
    [TaskStatus.COMPLETED, 3, true, 'countDialog'],
    [TaskStatus.COMPLETED, 5, true, 'openReview'],
    [TaskStatus.COMPLETED, 5, false, 'stop'],
    [TaskStatus.IN_PROGRESS, 0, true, 'searching'],
    [TaskStatus.IN_PROGRESS, 2, true, 'generatingDialog'],
    [TaskStatus.NOT_STARTED, 9, true, 'none'],
  ])('status %s with %s papers', (status, count, session, action) => {
    expect(generateAction(status, count, session)).toBe(action);
  });
});

const base: PanelInputs = {
  hidden: false,
  hasError: false,
  failure: null,
  reviewStatus: TaskStatus.COMPLETED,
  searchStatus: TaskStatus.IN_PROGRESS,
  hasTree: true,
  hasText: false,
  verifiedCount: 6,
  hasSessionInfo: true,
  bannerHidden: false,
  previewExpected: true,
};

describe('what the panel shows', () => {
  it.each<[string, Partial<PanelInputs>, string]>([
    ['hidden', { hidden: true, hasError: true }, 'nothing'],
    ['an error', { hasError: true }, 'error'],
    ['a running review without a tree', { reviewStatus: TaskStatus.IN_PROGRESS, hasTree: false }, 'generating'],
    ['a finished search without a tree', { searchStatus: TaskStatus.COMPLETED, hasTree: false }, 'generating'],
    ['a finished search whose preview will never come', { searchStatus: TaskStatus.COMPLETED, hasTree: false, previewExpected: false }, 'nothing'],
    ['a finished search whose preview failed', { searchStatus: TaskStatus.COMPLETED, hasTree: false, failure: 'preview' }, 'failed'],
    ['a running review whose history failed', { reviewStatus: TaskStatus.IN_PROGRESS, hasTree: false, failure: 'history' }, 'failed'],
    ['a failure beside a tree', { failure: 'replay' }, 'panel'],
    ['no verified papers', { verifiedCount: 0 }, 'nothing'],
    ['a hidden banner', { bannerHidden: true }, 'nothing'],
    ['no session information', { hasSessionInfo: false }, 'nothing'],
    ['a tree', {}, 'panel'],
  ])('%s', (_label, change, view) => {
    expect(panelView({ ...base, ...change })).toBe(view);
  });
});

const idle: PreviewInputs = {
  infoLoading: false,
  streamLoading: false,
  searchSessionId: 's',
  bannerHidden: false,
  busy: false,
  reviewSessionId: 'r',
  hasReviewSessions: true,
  previewRun: false,
  reviewSessionWithoutRuns: false,
  previewRequested: false,
  historyLoaded: false,
  historyReplayRequested: false,
  verifiedCount: 5,
  searchRunId: 'run',
};

describe('automatic preview', () => {
  it.each([
    ['a preview run is replayed once', { previewRun: true }, 'replay'],
    ['not twice', { previewRun: true, historyReplayRequested: true }, null],
    ['a review session without runs starts a preview', { reviewSessionWithoutRuns: true }, 'preview'],
    ['but not with 4 papers', { reviewSessionWithoutRuns: true, verifiedCount: 4 }, null],
    ['no review sessions and a run id', { hasReviewSessions: false }, 'preview'],
    ['no review sessions without a run id', { hasReviewSessions: false, searchRunId: null }, null],
    ['otherwise the history once', {}, 'history'],
    ['nothing while a stream loads', { streamLoading: true }, null],
    ['nothing while the review session and its runs are being read', { infoLoading: true, previewRun: true }, null],
    ['nothing with the banner hidden', { bannerHidden: true }, null],
    ['nothing without a review session', { reviewSessionId: '' }, null],
  ])('%s', (_label, change, step) => {
    expect(previewStep({ ...idle, ...change })).toBe(step);
  });
});

describe('the drawn taxonomy', () => {
  it('is the first root, re-linked by parent with levels', () => {
    const tree = shownTaxonomyTree([
      { id: 'r', title: 'Root', children: [{ title: 'A', children: [{ title: 'a1', children: [] }] }, { title: 'B' }] },
      { id: 'other', title: 'Second root', children: [] },
    ])!;
    expect(tree.title).toBe('Root');
    expect(tree.level).toBe(0);
    const [a, b] = tree.children as TreeNode[];
    expect([a.title, a.parent_id, a.level, b.title, b.parent_id]).toEqual(['A', 'r', 1, 'B', 'r']);
    expect((a.children as TreeNode[])[0]).toMatchObject({ title: 'a1', parent_id: a.id, level: 2 });
  });

  it.each([[null], [undefined], [[]], ['text']])('is nothing for %j', (tree) => {
    expect(shownTaxonomyTree(tree)).toBeNull();
  });
});

describe('whether a preview can still come', () => {
  const none: ExpectedInputs = {
    loading: false,
    hasSessionInfo: true,
    bannerHidden: false,
    hasReviewSessions: false,
    previewRun: false,
    reviewSessionWithoutRuns: false,
    verifiedCount: 3,
  };
  it.each<[string, Partial<ExpectedInputs>, boolean]>([
    ['too few verified papers and no review session', {}, false],
    ['enough verified papers for a new preview', { verifiedCount: 5 }, true],
    ['a stored preview to replay', { hasReviewSessions: true, previewRun: true }, true],
    ['a review session whose history is read', { hasReviewSessions: true }, true],
    ['a review session without runs and too few papers', { hasReviewSessions: true, reviewSessionWithoutRuns: true }, false],
    ['a hidden banner', { bannerHidden: true, verifiedCount: 9 }, false],
    ['the record not read yet', { hasSessionInfo: false, verifiedCount: 9 }, false],
    ['a load or a stream under way', { loading: true }, true],
  ])('%s', (_label, change, expected) => {
    expect(previewExpected({ ...none, ...change })).toBe(expected);
  });
});
