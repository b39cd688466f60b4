import { describe, expect, it, vi } from 'vitest';

import type { CollectionItemDetail } from '../../entities/localLibrary';
import type { FailureReason } from './loadFailure';
import {
  DEFAULT_ZOOM,
  MAX_CANVAS_PIXELS,
  canvasRatio,
  clampZoom,
  holderAt,
  offersRetry,
  pagesInRange,
  paperTitleOf,
  pdfAddressOf,
  readerFailureOf,
  reasonTextOf,
  retryFailed,
  scaleOf,
  stalledIssues,
  withoutIssue,
  type PageIssue,
} from './readerModel';

const t = (key: string, values?: Record<string, string | number>) => (values ? `${key} ${JSON.stringify(values)}` : key);
const detail = (fields: Record<string, unknown>) => fields as CollectionItemDetail;
/** Ten pages of 1000 px, one under the other. */
const PAGES = Array.from({ length: 10 }, (_, index) => ({ top: index * 1000, height: 1000 }));

describe('the address and the title of an item', () => {
  vi.spyOn(console, 'info').mockImplementation(() => undefined);

  it.each([
    ['the service file', { file_url: 'https://files.example.org/a.pdf' }, 'https://files.example.org/a.pdf'],
    ['the first usable one, in order', { attachment_path: '', url: 'http://x.example/u.pdf', file_url: 'https://x.example/f.pdf' }, 'http://x.example/u.pdf'],
    ['no local copy outside the desktop', { attachment_path: 'file:///home/a/p.pdf', file_url: 'https://x.example/f.pdf' }, 'https://x.example/f.pdf'],
    ['nothing the reader may load', { url: 'javascript:alert(1)', file_url: 'ftp://x.example/f.pdf' }, null],
    ['none at all', {}, null],
  ])('%s', (_, fields, address) => {
    expect(pdfAddressOf(detail(fields))).toBe(address);
  });

  it.each([
    ['the paper\'s title', { title: 'attention.pdf', metadata: { title: '  Attention Is All You Need ' } }, 'Attention Is All You Need'],
    ['the item\'s title without one', { title: 'attention.pdf', metadata: { title: '   ' } }, 'attention.pdf'],
    ['the item\'s title without metadata', { title: 'attention.pdf', metadata: null }, 'attention.pdf'],
    ['nothing', {}, ''],
  ])('%s', (_, fields, title) => {
    expect(paperTitleOf(detail(fields))).toBe(title);
  });
});

describe('the pages in view', () => {
  it.each<[string, number, number, [number, number] | null]>([
    ['the top: the first page and the margin below it', 0, 800, [1, 2]],
    ['the middle: a view height above and below', 4200, 800, [4, 6]],
    ['the end', 9200, 800, [9, 10]],
    ['a view taller than a page', 3000, 1500, [2, 7]],
    ['a page ending right at the margin is drawn too', 3000, 2000, [1, 8]],
  ])('%s', (_, top, height, range) => {
    expect(pagesInRange(PAGES, top, height)).toEqual(range);
  });

  it('no pages, no range', () => {
    expect(pagesInRange([], 0, 800)).toBeNull();
  });

  it.each([
    [0, 0],
    [999, 0],
    [1000, 1],
    [9500, 9],
    [-1, -1],
  ])('the line at %i is in holder %i', (line, index) => {
    expect(holderAt(PAGES, line)).toBe(index);
  });
});

describe('zoom and drawing', () => {
  it.each([
    [-3, 0],
    [DEFAULT_ZOOM, DEFAULT_ZOOM],
    [99, 6],
  ])('step %i is kept as %i', (step, kept) => {
    expect(clampZoom(step)).toBe(kept);
  });

  it.each([
    [0, 0.5],
    [DEFAULT_ZOOM, 1],
    [6, 3],
  ])('step %i draws at %f', (step, scale) => {
    expect(scaleOf(step)).toBe(scale);
  });

  it.each([
    ['a page at the screen\'s ratio', 2, 600, 800, 2],
    ['a page too large for it', 2, 4000, 4000, Math.sqrt(MAX_CANVAS_PIXELS / 16_000_000)],
  ])('%s', (_, wanted, width, height, ratio) => {
    expect(canvasRatio(wanted, width, height)).toBeCloseTo(ratio);
    expect(width * height * canvasRatio(wanted, width, height) ** 2).toBeLessThanOrEqual(MAX_CANVAS_PIXELS + 1);
  });
});

describe('what a page shows when it could not be drawn', () => {
  const missing: FailureReason = { key: 'reader.reason.missing' };
  const stalled: FailureReason = { key: 'reader.reason.stalled' };
  const issues = (entries: [number, PageIssue][]) => new Map(entries);

  it.each<[string, [number, PageIssue][], number[], boolean, [number, PageIssue][]]>([
    ['the waiting pages fail as stalled', [[1, missing]], [2, 3], false, [[1, missing], [2, stalled], [3, stalled]]],
    ['a stalled reopening fails the pages waiting on Retry', [[4, 'retrying'], [5, missing]], [], true, [[4, stalled], [5, missing]]],
    ['a stalled page alone leaves those pages waiting', [[4, 'retrying']], [2], false, [[4, 'retrying'], [2, stalled]]],
  ])('%s', (_, before, pages, opening, after) => {
    expect(stalledIssues(issues(before), pages, opening)).toEqual(issues(after));
  });

  it('a failed reopening gives its reason to the pages waiting on Retry, an open one clears them', () => {
    const before = issues([[2, 'retrying'], [3, missing]]);
    expect(retryFailed(before, stalled)).toEqual(issues([[2, stalled], [3, missing]]));
    expect(withoutIssue(before, 'retrying')).toEqual(issues([[3, missing]]));
  });

  it.each([
    [{ key: 'reader.reason.status', values: { status: 403 } }, 'reader.reason.status {"status":403}'],
    [{ key: 'reader.reason.network', detail: 'Load failed' }, 'reader.reason.network'],
    [{ key: 'reader.reason.network', detail: 'Failed to fetch' }, 'reader.reason.network'],
    [{ key: 'reader.reason.other', detail: 'Worker was destroyed' }, 'reader.reason.other (Worker was destroyed)'],
  ])('the reason %j reads %j', (reason, text) => {
    expect(reasonTextOf(t, reason)).toBe(text);
  });
});

describe('what the reader shows instead of the PDF', () => {
  const item = { title: 'reader.loadFailed', reason: 'offline', retry: true };
  const noFile = { title: 'reader.noFile' };

  it.each([
    ['the item\'s failure first', item, { key: 'reader.reason.invalid' }, item],
    ['else the document\'s, with Retry', null, { key: 'reader.reason.invalid' }, { title: 'reader.pdfFailed', reason: 'reader.reason.invalid', retry: true }],
    ['else nothing', null, null, null],
  ])('%s', (_, loadFailure, openFailure, shown) => {
    expect(readerFailureOf(t, loadFailure, openFailure)).toEqual(shown);
  });

  it.each([
    ['the item\'s failure, with someone to load it again', item, item, true, true],
    ['the item\'s failure, with no one to load it again', item, item, false, false],
    ['a failure Retry does not help', noFile, noFile, true, false],
    ['the document\'s failure, which opens it again', { title: 'reader.pdfFailed', retry: true }, null, false, true],
  ])('%s: Retry %s', (_, failure, loadFailure, canReload, offered) => {
    expect(offersRetry(failure, loadFailure, canReload)).toBe(offered);
  });
});
