import { describe, expect, it } from 'vitest';

import { renderAnswerHtml } from './answerHtml';

describe('answer HTML', () => {
  it.each([
    ['a script', 'hi <script>alert(1)</script>', '<script'],
    ['an onerror handler', '<img src="x.png" onerror="alert(1)">', 'onerror'],
    ['a javascript: link', '[x](javascript:alert(1))', 'href="javascript'],
    ['a raw javascript: anchor', '<a href="javascript:alert(1)">x</a>', 'href="javascript'],
  ])('drops %s', (_label, text, banned) => {
    expect(renderAnswerHtml(text, 'r', {}).toLowerCase()).not.toContain(banned);
  });

  it('keeps Markdown and the anchors with their data attributes', () => {
    const html = renderAnswerHtml('**Bold** [citation:2]', 'run-1', {});
    expect(html).toContain('<strong>Bold</strong>');
    expect(html).toContain('data-run-id="run-1"');
    expect(html).toContain('data-quote-index="2"');
    expect(html).toContain('href="#2"');
  });

  it('a hostile run id cannot add markup', () => {
    const html = renderAnswerHtml('[citation:1]', '"><img src=x onerror=alert(1)>', {});
    const box = document.createElement('div');
    box.innerHTML = html;
    expect(box.querySelectorAll('img')).toHaveLength(0);
    expect(box.querySelector('a')?.getAttribute('data-run-id')).toBe('"><img src=x onerror=alert(1)>');
  });
});
