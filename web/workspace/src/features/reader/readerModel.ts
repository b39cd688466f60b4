// The reader's state outside rendering: which address an item is read from and what it is called,
// which pages are in view, the zoom's steps, the canvas's pixel ratio, what each page shows when it
// could not be drawn and what the reader shows instead of the PDF. Pure functions, used by the
// reader's hooks and views.
import { resolveDesktopAttachmentUrl } from '@tessarka/common/desktop';
import type { CollectionItemDetail } from '../../entities/localLibrary';
import { scaleOptions } from '../../utils/enums';
import { isHttpAddress } from '../../utils/httpAddress';
import { isMachineWords } from '../../lib/failure';
import type { FailureReason } from './loadFailure';

/** What the reader shows instead of the PDF: a title, its reason, and whether Retry helps. */
export interface ReaderFailure {
  title: string;
  reason?: string;
  retry?: boolean;
}

/** A page that could not be drawn: why, or that it waits for the document to open again. */
export type PageIssue = FailureReason | 'retrying';

export interface PageSize {
  width: number;
  height: number;
}

/** Where a page's holder stands in the scrolled list, in pixels. */
export interface HolderBox {
  top: number;
  height: number;
}

type Translate = (key: string, values?: Record<string, string | number>) => string;

export const DEFAULT_ZOOM = scaleOptions.findIndex((option) => option.value === '100');
/** Pages within this many view heights above or below the visible area are drawn too. */
export const DRAW_MARGIN_SCREENS = 1;
/**
 * The most device pixels one page's canvas may hold (a 300 % page on a 2x screen would otherwise
 * take ~100 MB); past it the page is drawn at a lower pixel ratio.
 */
export const MAX_CANVAS_PIXELS = 16_777_216;

/** The address the reader may load for an item: its local copy, or an http(s) file of the service. */
export function pdfAddressOf(detail: CollectionItemDetail): string | null {
  const candidates = [detail.attachment_path, detail.url, detail.file_url].filter((v): v is string => typeof v === 'string' && v !== '');
  for (const candidate of candidates) {
    if (candidate.startsWith('file://')) {
      const resolved = resolveDesktopAttachmentUrl(candidate);
      if (resolved && !resolved.startsWith('file://')) return resolved;
    } else if (isHttpAddress(candidate)) {
      return candidate;
    }
  }
  return null;
}

/**
 * The title the reader shows for an item: the paper's title from its metadata (a file's own
 * title is its file name), else the item's title.
 */
export function paperTitleOf(detail: CollectionItemDetail): string {
  const metadata = detail.metadata as { title?: unknown } | null | undefined;
  const fromMetadata = typeof metadata?.title === 'string' ? metadata.title.trim() : '';
  return fromMetadata || String(detail.title ?? '');
}

/**
 * The first and last page (1-based) whose holders meet the visible area (from `viewTop`, `viewHeight`
 * high) widened by the margin above and below; null when there are no pages.
 */
export function pagesInRange(holders: readonly HolderBox[], viewTop: number, viewHeight: number): [number, number] | null {
  if (holders.length === 0) return null;
  const margin = viewHeight * DRAW_MARGIN_SCREENS;
  const top = viewTop - margin;
  const bottom = viewTop + viewHeight + margin;
  // The holders stand in order, so the first one ending below `top` is found by halving.
  let low = 0;
  let high = holders.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    const holder = holders[middle];
    if (holder.top + holder.height < top) low = middle + 1;
    else high = middle;
  }
  let last = low;
  while (last + 1 < holders.length && holders[last + 1].top <= bottom) last += 1;
  return [low + 1, last + 1];
}

/** The index of the last holder that starts at or above `line`, or -1 when none does. */
export function holderAt(holders: readonly HolderBox[], line: number): number {
  let found = -1;
  holders.forEach((holder, index) => {
    if (holder.top <= line) found = index;
  });
  return found;
}

/** A zoom step kept within the steps there are. */
export const clampZoom = (step: number): number => Math.min(scaleOptions.length - 1, Math.max(0, step));

/** The scale of a zoom step: "125" is 1.25. */
export const scaleOf = (step: number): number => Number(scaleOptions[step].value) / 100;

/** The pixel ratio a page is drawn at: the screen's, unless the canvas would hold too many pixels. */
export const canvasRatio = (wanted: number, width: number, height: number): number =>
  Math.min(wanted, Math.sqrt(MAX_CANVAS_PIXELS / (width * height)));

/**
 * A failure's reason in the window's language, with the engine's own words when they add something:
 * not the transport's words ("Failed to fetch", "Load failed"), which the reason already says.
 */
export function reasonTextOf(t: Translate, reason: FailureReason): string {
  const text = t(reason.key, reason.values);
  const detail = reason.detail?.trim();
  return detail && !isMachineWords(detail) ? `${text} (${detail})` : text;
}

/** The issues without those of one kind. */
export function withoutIssue(issues: ReadonlyMap<number, PageIssue>, kind: PageIssue): ReadonlyMap<number, PageIssue> {
  return new Map(Array.from(issues).filter(([, issue]) => issue !== kind));
}

/** The issues once the reopening for the pages waiting on Retry failed: those pages fail with its reason. */
export function retryFailed(issues: ReadonlyMap<number, PageIssue>, reason: FailureReason): ReadonlyMap<number, PageIssue> {
  return new Map(Array.from(issues, ([number, issue]) => [number, issue === 'retrying' ? reason : issue]));
}

/**
 * The issues once the file stopped arriving: the waiting pages fail as stalled, and when the
 * opening was waiting too, so do the pages waiting on a reopening for their Retry.
 */
export function stalledIssues(issues: ReadonlyMap<number, PageIssue>, pages: readonly number[], opening: boolean): ReadonlyMap<number, PageIssue> {
  const stalled: FailureReason = { key: 'reader.reason.stalled' };
  const next = new Map(issues);
  for (const number of pages) next.set(number, stalled);
  if (opening) for (const [number, issue] of issues) if (issue === 'retrying') next.set(number, stalled);
  return next;
}

/** What the reader shows instead of the PDF: the item's failure first, else the document's. */
export function readerFailureOf(t: Translate, loadFailure: ReaderFailure | null, openFailure: FailureReason | null): ReaderFailure | null {
  return loadFailure ?? (openFailure ? { title: t('reader.pdfFailed'), reason: reasonTextOf(t, openFailure), retry: true } : null);
}

/**
 * Whether the failure offers Retry: it says Retry helps, and for the item's failure someone can
 * load the item again (without that, Retry opens the PDF again).
 */
export const offersRetry = (failure: ReaderFailure, loadFailure: ReaderFailure | null, canReloadItem: boolean): boolean =>
  !!failure.retry && (loadFailure ? canReloadItem : true);
