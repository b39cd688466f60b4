// The review panel's decisions, as plain functions: when it shows, what it shows, what the
// generate button does, and which automatic preview step runs.
import {
  list2Tree,
  TaskStatus,
  type TaskStatusValue,
  tree2List,
  type TreeNode as LinkedNode,
} from '../../entities/chat';
import type { TreeNode } from './surveyContent';

/** A count below 1 hides the panel, above 1 shows it, exactly 1 changes nothing; a user's close wins. */
export function nextHidden(hidden: boolean, closedByUser: boolean, verifiedCount: number): boolean {
  if (closedByUser) return hidden;
  if (verifiedCount < 1) return true;
  if (verifiedCount > 1) return false;
  return hidden;
}

export type GenerateAction = 'none' | 'noResults' | 'searching' | 'countDialog' | 'generatingDialog' | 'openReview' | 'stop';

export function generateAction(status: TaskStatusValue, verifiedCount: number, hasReviewSession: boolean): GenerateAction {
  if (status === TaskStatus.COMPLETED) {
    if (verifiedCount <= 0) return 'noResults';
    if (verifiedCount < 5) return 'countDialog';
    return hasReviewSession ? 'openReview' : 'stop';
  }
  if (status === TaskStatus.IN_PROGRESS) return verifiedCount <= 0 ? 'searching' : 'generatingDialog';
  return 'none';
}

/** What of the panel's work failed: its session's record, a new preview, the stored preview's replay, the history. */
export type PanelFailure = 'info' | 'preview' | 'replay' | 'history';

export interface PanelInputs {
  hidden: boolean;
  hasError: boolean;
  failure: PanelFailure | null;
  reviewStatus: TaskStatusValue;
  searchStatus: TaskStatusValue;
  hasTree: boolean;
  hasText: boolean;
  verifiedCount: number;
  hasSessionInfo: boolean;
  bannerHidden: boolean;
  /** A preview is on its way or will be asked for (previewExpected). */
  previewExpected: boolean;
}

export type PanelView = 'nothing' | 'error' | 'failed' | 'generating' | 'panel';

/** What the panel shows: a failure with nothing to show in its place is told, never shown as generating. */
export function panelView(p: PanelInputs): PanelView {
  if (p.hidden) return 'nothing';
  if (p.hasError) return 'error';
  const empty = !p.hasTree && !p.hasText;
  if (empty && p.failure) return 'failed';
  // A finished search shows the preview as generating only while one can still come: with too few
  // verified papers no preview is ever asked for, and the bar would stand for ever.
  if (empty && (p.reviewStatus === TaskStatus.IN_PROGRESS || (p.searchStatus === TaskStatus.COMPLETED && p.previewExpected))) {
    return 'generating';
  }
  if (p.verifiedCount === 0 || !p.hasSessionInfo || p.bannerHidden || empty) return 'nothing';
  return 'panel';
}

export interface PreviewInputs {
  /** The panel's record and its review session's runs are being read: no step is known yet. */
  infoLoading: boolean;
  streamLoading: boolean;
  searchSessionId: string | null | undefined;
  bannerHidden: boolean;
  busy: boolean;
  reviewSessionId: string | null | undefined;
  hasReviewSessions: boolean;
  previewRun: boolean;
  reviewSessionWithoutRuns: boolean;
  previewRequested: boolean;
  historyLoaded: boolean;
  historyReplayRequested: boolean;
  verifiedCount: number;
  searchRunId: string | null | undefined;
}

export type PreviewStep = 'replay' | 'preview' | 'history' | null;

export interface ExpectedInputs {
  /** The panel's record or a preview stream is being read. */
  loading: boolean;
  hasSessionInfo: boolean;
  bannerHidden: boolean;
  hasReviewSessions: boolean;
  previewRun: boolean;
  reviewSessionWithoutRuns: boolean;
  verifiedCount: number;
}

/**
 * Whether a preview is on its way or one of the automatic steps will bring one: a stored preview to
 * replay, a review session's history to read, or enough verified papers for a new preview.
 */
export function previewExpected(p: ExpectedInputs): boolean {
  if (p.loading) return true;
  if (!p.hasSessionInfo || p.bannerHidden) return false;
  if (p.hasReviewSessions && (p.previewRun || !p.reviewSessionWithoutRuns)) return true;
  return p.verifiedCount >= 5;
}

export function previewStep(p: PreviewInputs): PreviewStep {
  if (p.infoLoading || p.streamLoading || !p.searchSessionId || p.bannerHidden || p.busy || !p.reviewSessionId) return null;
  if (p.hasReviewSessions && p.previewRun) return p.historyReplayRequested ? null : 'replay';
  if (p.hasReviewSessions && p.reviewSessionWithoutRuns) {
    return p.previewRequested || p.verifiedCount < 5 ? null : 'preview';
  }
  if (!p.hasReviewSessions) {
    return p.verifiedCount < 5 || p.previewRequested || !p.searchRunId ? null : 'preview';
  }
  return p.historyLoaded ? null : 'history';
}

/**
 * The mind map the panel draws: the taxonomy tree (one root or a list of them) re-linked by parent,
 * so every node carries its parent and level; the first root is drawn.
 */
export function shownTaxonomyTree(tree: unknown): TreeNode | null {
  const roots = (Array.isArray(tree) ? tree : [tree]).filter((node): node is LinkedNode => !!node && typeof node === 'object');
  if (roots.length === 0) return null;
  return (list2Tree(tree2List(roots))[0] as TreeNode | undefined) ?? null;
}
