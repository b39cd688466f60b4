import { describe, expect, it } from 'vitest';

import { shareLinkOf, withUtm } from './shareLink';

describe('withUtm', () => {
  it.each([
    ['adds the default tracking', 'https://x.org/app/shared/s-1', '?utm_source=share', 'https://x.org/app/shared/s-1?utm_source=share'],
    ['replaces a parameter of the same name', 'https://x.org/a?utm_source=old&k=1', '?utm_source=share', 'https://x.org/a?utm_source=share&k=1'],
    ['an empty setting leaves the link', 'https://x.org/a', '', 'https://x.org/a'],
    ['an unparsable link gets the text appended', '/app/shared/s-1', 'utm_source=share', '/app/shared/s-1?utm_source=share'],
    ['after an existing query with "&"', '/a?k=1', '?utm_source=share', '/a?k=1&utm_source=share'],
  ])('%s', (_name, link, tracking, expected) => {
    expect(withUtm(link, tracking)).toBe(expected);
  });
});

describe('shareLinkOf', () => {
  it.each([
    ['search share', 'search', { shareId: 's-1' }, 'https://site.org/app/shared/s-1?utm_source=share'],
    ['review share, id percent-encoded', 'survey', 'a/b?c', 'https://site.org/en/survey/a%2Fb%3Fc?lang=en'],
    ['review share as a record', 'survey', { shareId: 'r-1' }, 'https://site.org/en/survey/r-1?lang=en'],
    ['no result', 'search', null, null],
    ['empty id', 'search', { shareId: '' }, null],
  ])('%s', (_name, shareType, shareResult, expected) => {
    expect(shareLinkOf({ shareType, shareResult, currentLang: 'en', base: 'https://site.org///' })).toBe(expected);
  });
});
