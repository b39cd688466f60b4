import { describe, expect, it } from 'vitest';

import { moveLibsEntry } from './views/ResultToolbar';
import { paperAddress } from './views/SearchSessionPage';
import { promotionOf } from './views/PromotionCard';
import { canonicalSessionPath } from './sessionResults';
import { clampPosition, floatingShareAction } from './views/FloatingShare';

describe('session page helpers', () => {
  it.each([
    ['/app/search/abc/', 'abc', undefined, '/app/search/abc'],
    ['/app/search/abc', 'abc', undefined, null],
    ['/app/search/abc/my%20slug', 'abc', 'my%20slug', null],
    ['/app/search/abc/my%20slug/', 'abc', 'my%20slug', '/app/search/abc/my%20slug'],
    ['/app/search', undefined, undefined, null],
    ['/app/shared/abc/', 'abc', undefined, null],
  ])('canonical path of %s', (pathname, uuid, slug, canonical) => {
    expect(canonicalSessionPath(pathname, uuid, slug)).toBe(canonical);
  });

  it('builds the paper address with encoded, possibly empty ids', () => {
    expect(paperAddress('en', 12, 'root 1', undefined)).toBe('/en/paper?etd=12&rtd=root+1&rnd=');
  });

  it.each([
    [{ shouldShow: true, item: { ad: { title: 'T', targetUrl: 'https://example.org/x' } } }, { title: 'T', targetUrl: 'https://example.org/x' }],
    [{ shouldShow: true, item: { ad: { title: 'T', targetUrl: 'javascript:alert(1)' } } }, { title: 'T', targetUrl: null }],
    [{ shouldShow: false, item: { ad: { title: 'T' } } }, null],
    [null, null],
  ])('promotion of %j', (answer, card) => {
    expect(promotionOf(answer)).toEqual(card);
  });

  it.each<[Record<string, unknown>, string, string | null]>([
    [{ pdf_url: 'https://x/p.pdf' }, 'url', null],
    [{}, 'text', 'abstract'],
  ])('move entry for metadata %j', (metadata, type, content) => {
    const node = { runId: 'v', depth: 1, children: [], end: { event: 'onAgentEnd', metadata: {}, data: { action: 'Title', content: 'abstract', metadata } } };
    expect(moveLibsEntry(node)).toEqual({ type, title: 'Title', url: metadata.pdf_url, content, metadata, source: 'search' });
  });
});

describe('floating share', () => {
  it.each([
    [true, true, 'tooltip'],
    [true, false, 'tooltip'],
    [false, true, 'share'],
    [false, false, 'none'],
  ])('running %s, verified %s: %s', (running, verified, action) => {
    expect(floatingShareAction(running, verified)).toBe(action);
  });

  it.each([
    [10, 0, { top: 72, right: 16 }],
    [300, 100, { top: 300, right: 100 }],
    [5000, 5000, { top: 560, right: 360 }],
  ])('keeps a drag to top %i, right %i inside the bounds', (top, right, place) => {
    expect(clampPosition(top, right, { width: 400, height: 600 })).toEqual(place);
  });
});
