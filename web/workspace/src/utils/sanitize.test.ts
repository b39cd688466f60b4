import { describe, expect, it } from 'vitest';

import { isAllowedAddress, sanitizeHtml, sanitizeToFragment } from './sanitize';

describe('sanitizeHtml', () => {
  it.each([
    ['script', '<p>a</p><script>window.x=1</script>', '<p>a</p>'],
    ['event handler', '<img src="https://e.org/a.png" onerror="alert(1)">', '<img src="https://e.org/a.png">'],
    ['javascript link', '<a href="javascript:alert(1)">x</a>', '<a>x</a>'],
    ['data link', '<a href="data:text/html,<b>x</b>">x</a>', '<a>x</a>'],
    ['vbscript link', '<a href="vbscript:msgbox">x</a>', '<a>x</a>'],
    ['base', '<base href="https://evil.example/"><p>a</p>', '<p>a</p>'],
    ['meta refresh', '<meta http-equiv="refresh" content="0;url=https://evil.example"><p>a</p>', '<p>a</p>'],
    ['form action', '<form action="https://evil.example"><button formaction="https://e.x">b</button></form>', 'b'],
    ['svg animate', '<svg><animate attributeName="href" to="javascript:alert(1)"/></svg>', ''],
    ['style element and attribute', '<style>p{}</style><p style="color:red">a</p>', '<p>a</p>'],
    ['iframe', '<iframe src="https://e.org"></iframe><p>a</p>', '<p>a</p>'],
    ['protocol-relative picture', '<img src="//evil.example/x.png">', '<img>'],
    ['kept structure', '<table><tbody><tr><td><sup>1</sup></td></tr></tbody></table>', '<table><tbody><tr><td><sup>1</sup></td></tr></tbody></table>'],
    ['kept addresses', '<a href="https://e.org/p">w</a><a href="mailto:a@e.org">m</a><a href="#c1">c</a>', '<a href="https://e.org/p">w</a><a href="mailto:a@e.org">m</a><a href="#c1">c</a>'],
  ])('%s', (_name, html, expected) => {
    expect(sanitizeHtml(html)).toBe(expected);
  });

  it('outside links that open a new window cannot reach back to the page', () => {
    expect(sanitizeHtml('<a href="https://e.org" target="_blank" rel="opener">x</a>')).toBe(
      '<a href="https://e.org" target="_blank" rel="noopener noreferrer">x</a>',
    );
  });

  it('widens only by named options', () => {
    const html = '<span data-run-id="r1" data-quote-index="2" data-other="x">q</span><del>d</del><hr>';
    expect(sanitizeHtml(html)).toBe('<span>q</span>d');
    expect(sanitizeHtml(html, { extraAttrs: ['data-run-id', 'data-quote-index'], extraTags: ['del', 'hr'] })).toBe(
      '<span data-run-id="r1" data-quote-index="2">q</span><del>d</del><hr>',
    );
    expect(sanitizeHtml(html, { dataAttributes: true })).toBe('<span data-run-id="r1" data-quote-index="2" data-other="x">q</span>d');
    // The plain profile is not changed by an earlier widened call.
    expect(sanitizeHtml(html)).toBe('<span>q</span>d');
  });

  it('keeps task boxes disabled and drops every other input', () => {
    const html = '<input type="checkbox" checked><input type="text" value="x"><input type="submit">';
    expect(sanitizeHtml(html, { extraTags: ['input'] })).toBe('<input type="checkbox" checked="" disabled="">');
  });

  it('keeps no id or name, whatever a caller widens', () => {
    const html = '<a id="__TESSARKA__" name="isTessarkaDesktop" href="#x">a</a><img name="n" src="https://e.org/a.png">';
    const kept = '<a href="#x">a</a><img src="https://e.org/a.png">';
    expect(sanitizeHtml(html)).toBe(kept);
    expect(sanitizeHtml(html, { extraAttrs: ['id', 'name'] })).toBe(kept);
    expect(sanitizeHtml(html, { userContentIds: true })).toBe('<a id="user-content-__TESSARKA__" href="#x">a</a><img src="https://e.org/a.png">');
  });

  it('prefixes ids so content cannot take the page\'s own', () => {
    expect(sanitizeHtml('<h2 id="root">t</h2><h3 id="user-content-a">u</h3>', { userContentIds: true })).toBe(
      '<h2 id="user-content-root">t</h2><h3 id="user-content-a">u</h3>',
    );
  });

  it('root-relative addresses only when asked', () => {
    expect(sanitizeHtml('<a href="/app/search">s</a>')).toBe('<a>s</a>');
    expect(sanitizeHtml('<a href="/app/search">s</a>', { rootRelativeLinks: true })).toBe('<a href="/app/search">s</a>');
  });

  it('gives a fragment of the document', () => {
    const fragment = sanitizeToFragment('<p onclick="x()">a<script>y()</script></p>');
    expect(fragment.childNodes).toHaveLength(1);
    expect((fragment.firstChild as Element).outerHTML).toBe('<p>a</p>');
  });
});

describe('isAllowedAddress', () => {
  it.each([
    ['https://e.org/x', false, true],
    ['HTTP://E.ORG', false, true],
    ['http://', false, false],
    ['mailto:a@b.c', false, true],
    ['#ref-1', false, true],
    ['/app/x', false, false],
    ['/app/x', true, true],
    ['//evil.example', true, false],
    ['/\\evil.example', true, false],
    [' javascript:alert(1)', false, false],
    ['ftp://e.org', false, false],
    ['relative/path', false, false],
  ])('%j (root-relative %j) -> %j', (value, rootRelative, expected) => {
    expect(isAllowedAddress(value, rootRelative)).toBe(expected);
  });
});
