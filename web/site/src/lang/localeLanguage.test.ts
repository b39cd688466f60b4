import { describe, expect, it } from 'vitest';

import { languageFromPath, localeSwitchPath } from './localeLanguage';

describe('the language of an address', () => {
  it.each([
    ['/', 'en', 'en'],
    ['/', 'zh', 'zh'],
    ['/en/feeds-landing', 'zh', 'en'],
    ['/zh', 'en', 'zh'],
    ['/zh/paper', 'en', 'zh'],
    ['/fr/x', 'zh', 'zh'],
    ['/home', 'en', 'en'],
    ['/english', 'zh', 'zh'],
  ] as const)('%s with initial %s speaks %s', (path, initial, lang) => {
    expect(languageFromPath(path, initial)).toBe(lang);
  });
});

describe("the switch's address in the other language", () => {
  it.each([
    ['/', '', 'zh', '/zh'],
    ['/en', '', 'zh', '/zh'],
    ['/en/feeds-landing', '?x=1', 'zh', '/zh/feeds-landing?x=1'],
    ['/zh/paper', '?vyd=3', 'en', '/en/paper?vyd=3'],
    ['/zh/paper', '?vyd=3', 'zh', '/zh/paper?vyd=3'],
    ['/privacy-policy', '', 'zh', '/zh/privacy-policy'],
    ['/enterprise', '?', 'en', '/en/enterprise'],
  ] as const)('%s%s to %s is %s', (path, search, lang, address) => {
    expect(localeSwitchPath(path, search, lang)).toBe(address);
  });
});
