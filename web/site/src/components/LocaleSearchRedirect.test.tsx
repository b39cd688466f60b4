import { render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { getCookie } from '@tessarka/common/storage';

import { pageNavigation } from '../lang/pageNavigation';
import { LocaleSearchRedirect } from './LocaleSearchRedirect';
import { RootRedirect } from './RootRedirect';

afterEach(() => {
  vi.restoreAllMocks();
  window.__tsrLeavingForSearch = undefined;
});

describe('LocaleSearchRedirect', () => {
  it.each([
    ['en', { value: 'en' }, 'en'],
    ['zh', { value: 'zh' }, 'zh'],
    ['fr', null, undefined],
  ])('with %s stores %j and leaves for the search', (lang, record, cookie) => {
    const replace = vi.spyOn(pageNavigation, 'replace').mockImplementation(() => undefined);
    const { container } = render(<LocaleSearchRedirect lang={lang} />);
    expect(container.innerHTML).toBe('');
    expect(JSON.parse(window.localStorage.getItem('tsr_lang') ?? 'null')).toEqual(record);
    expect(getCookie('tsr_lang')).toBe(cookie);
    expect(replace.mock.calls).toEqual([['/app/search']]);
  });

  it('leaves even when the language cannot be stored', () => {
    const replace = vi.spyOn(pageNavigation, 'replace').mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(<LocaleSearchRedirect lang="zh" />);
    expect(replace.mock.calls).toEqual([['/app/search']]);
    expect(getCookie('tsr_lang')).toBe('zh');
  });

  it('hands over once, however often it is asked', () => {
    const replace = vi.spyOn(pageNavigation, 'replace').mockImplementation(() => undefined);
    render(<LocaleSearchRedirect lang="en" />);
    render(<LocaleSearchRedirect lang="zh" />);
    expect(replace).toHaveBeenCalledTimes(1);
    expect(JSON.parse(window.localStorage.getItem('tsr_lang') ?? 'null')).toEqual({ value: 'en' });
  });

  it('the root page leaves for the search and stores nothing', () => {
    const replace = vi.spyOn(pageNavigation, 'replace').mockImplementation(() => undefined);
    render(<RootRedirect />);
    expect(replace.mock.calls).toEqual([['/app/search']]);
    expect(window.localStorage.length).toBe(0);
    expect(document.cookie).toBe('');
  });
});
