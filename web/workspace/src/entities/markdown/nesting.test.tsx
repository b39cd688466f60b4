import { render } from '@testing-library/react';
import MarkdownIt from 'markdown-it';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it } from 'vitest';

import i18n from '../../i18n';
import { markdownItCutNesting } from './markdownItNesting';
import { MarkdownText } from './views/MarkdownText';
import { MAX_NESTING_DEPTH } from './nestingLimit';
import { MarkdownRenderer } from './views/MarkdownRenderer';

const deepestOf = (root: Element, selector: string) => {
  let deepest = 0;
  for (const element of root.querySelectorAll(selector)) {
    let depth = 0;
    for (let at: Element | null = element; at && at !== root; at = at.parentElement) if (at.matches(selector)) depth += 1;
    deepest = Math.max(deepest, depth);
  }
  return deepest;
};

// Service text that nests thousands of levels deep renders: structure up to the limit, the rest as text.
describe('deeply nested service text', () => {
  it.each([
    ['3,000 quote levels', `${'> '.repeat(3000)}DEEP`, 'blockquote'],
    ['3,000 nested <div>s', `${'<div>'.repeat(3000)}DEEP${'</div>'.repeat(3000)}`, 'div'],
    ['all of them, and 2,000 "*["', `${'> '.repeat(3000)}${'<div>'.repeat(3000)}DEEP${'</div>'.repeat(3000)} ${'*['.repeat(2000)}x`, 'blockquote'],
  ])('%s (answer renderer)', (_name, text, selector) => {
    const { container } = render(
      <I18nextProvider i18n={i18n}>
        <MarkdownRenderer content={text} />
      </I18nextProvider>,
    );
    expect(container.textContent).toContain('DEEP');
    expect(deepestOf(container, selector)).toBeGreaterThan(1);
    expect(deepestOf(container, selector)).toBeLessThanOrEqual(MAX_NESTING_DEPTH);
  });

  it('3,000 quote levels (agent chat text)', () => {
    const { container } = render(<MarkdownText text={`${'> '.repeat(3000)}DEEP`} />);
    expect(container.textContent).toContain('DEEP');
    expect(deepestOf(container, 'blockquote')).toBeLessThanOrEqual(MAX_NESTING_DEPTH);
  });

  // Below the cut each block's words stay apart from the next block's: paragraphs, list items and
  // headings under 3,000 quote levels, and text between 3,000 nested <div>s.
  const QUOTED_BLOCKS = ['first paragraph', '', '- a list item', '', '# a heading', '', 'and the last word'].map((line) => '> '.repeat(3000) + line).join('\n');
  const QUOTED_WORDS = 'first paragraph a list item a heading and the last word';
  const NESTED_DIVS = `${Array.from({ length: 3000 }, (_, i) => `<div>w${i}`).join('')}${'</div>'.repeat(3000)}`;
  const markdownIt = new MarkdownIt({ html: true }).use(markdownItCutNesting);
  const RENDERERS: [string, (text: string) => Element][] = [
    [
      'answer renderer',
      (text) =>
        render(
          <I18nextProvider i18n={i18n}>
            <MarkdownRenderer content={text} />
          </I18nextProvider>,
        ).container,
    ],
    ['agent chat text', (text) => render(<MarkdownText text={text} />).container],
    [
      'markdown-it',
      (text) => {
        const box = document.createElement('div');
        box.innerHTML = markdownIt.render(text);
        return box;
      },
    ],
  ];
  it.each(RENDERERS)('%s: every word below the cut stays a word of its own', (name, renderText) => {
    const words = (root: Element) => (root.textContent ?? '').replace(/\s+/g, ' ');
    expect(words(renderText(QUOTED_BLOCKS))).toContain(QUOTED_WORDS);
    // The agent chat text shows no raw HTML at all.
    if (name !== 'agent chat text') expect(words(renderText(NESTED_DIVS))).toContain(' w2998 w2999');
  });

  it('ordinary nesting keeps its structure', () => {
    const { container } = render(
      <I18nextProvider i18n={i18n}>
        <MarkdownRenderer content={'> a\n>> b\n>>> c'} />
      </I18nextProvider>,
    );
    expect(deepestOf(container, 'blockquote')).toBe(3);
  });

  // The markdown-it renderers (Q&A answers, review sections) under the same cut.
  const withCut = new MarkdownIt({ html: true }).use(markdownItCutNesting);

  it('markdown-it text of ordinary depth renders exactly as markdown-it alone', () => {
    const text = '# T\n\n> a\n>> b\n\n- one\n  - two *x* [l](https://e.org)\n\n| a | b |\n| - | - |\n| 1 | ~~2~~ |\n\n<span class="q">[1]</span> www.e.org $x$';
    expect(withCut.render(text)).toBe(new MarkdownIt({ html: true }).render(text));
  });

  it.each([
    ['600 quote levels', `${'> '.repeat(600)}DEEP`, 'blockquote'],
    ['200 nested list levels', `${'- '.repeat(200)}DEEP`, 'ul'],
    ['3,000 nested <div>s', `${'<div>'.repeat(3000)}DEEP${'</div>'.repeat(3000)}`, 'div'],
  ])('%s (markdown-it): structure up to the limit, the rest as text', (_name, text, selector) => {
    const box = document.createElement('div');
    box.innerHTML = withCut.render(`before\n\n${text}`);
    expect(box.textContent).toContain('before');
    expect(box.textContent).toContain('DEEP');
    expect(deepestOf(box, selector)).toBeGreaterThan(1);
    expect(deepestOf(box, selector)).toBeLessThanOrEqual(MAX_NESTING_DEPTH);
  });
});
