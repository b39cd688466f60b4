// Every renderer of service text, on screen as the page shows it: markup from the service keeps no
// `id` or `name` of its own (either could stand in for the page's globals, such as the desktop's
// page API), and the ids a renderer makes itself (footnotes, heading anchors) carry the content
// prefix and still lead where they point.
import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { I18nextProvider } from 'react-i18next';
import { afterEach, describe, expect, it } from 'vitest';

import { MarkdownRenderer, MarkdownText } from '../entities/markdown';
import { ExtractedCell } from '../features/search/views/searchTableParts';
import { renderAnswerHtml } from '../features/scholarChat/answerHtml';
import { renderSurveyMarkdown } from '../features/survey/surveyMarkdown';
import i18n from '../i18n';

const GLOBALS = ['__TESSARKA__', 'isTessarkaDesktop', 'mermaidNodeClick'] as const;

const HOSTILE = [
  'Answer text with a note[^1].',
  '',
  '## isTessarkaDesktop',
  '',
  '<a id="__TESSARKA__" href="#x">a link</a> <img name="isTessarkaDesktop" src="https://e.org/a.png"> <span id="mermaidNodeClick" name="mermaidNodeClick">s</span>',
  '',
  '<h3 id="__TESSARKA__">a raw heading</h3>',
  '',
  '[^1]: The note.',
].join('\n');

const html = (markup: string) => <div className="probe" dangerouslySetInnerHTML={{ __html: markup }} />;

const RENDERERS: [name: string, element: () => ReactElement, footnotes: boolean][] = [
  ['answer renderer (remark, rehype)', () => <MarkdownRenderer content={HOSTILE} />, true],
  ['agent conversation (remark)', () => <MarkdownText text={HOSTILE} />, true],
  ['Q&A answer (markdown-it)', () => html(renderAnswerHtml(HOSTILE, 'run-1', {})), false],
  ['review section (markdown-it)', () => html(renderSurveyMarkdown(HOSTILE)), false],
  ['search table cell', () => <ExtractedCell cell={{ status: 'success', runId: 'r1', table_name: 't', describe: 'd', content: HOSTILE }} onRetry={() => undefined} />, false],
];

afterEach(() => {
  document.body.innerHTML = '';
});

describe('service markup on screen', () => {
  it.each(RENDERERS)('%s keeps no id or name of its own', (_name, element, footnotes) => {
    const { container } = render(<I18nextProvider i18n={i18n}>{element()}</I18nextProvider>);
    expect(container.textContent).toContain('a link');
    // (The window's named properties, which a browser makes of these ids, are checked in the
    // browser suites; here the document stands for them.)
    for (const name of GLOBALS) expect(document.getElementById(name)).toBeNull();
    // The footnote section's own heading has a fixed id of the renderer's ("footnote-label").
    for (const node of container.querySelectorAll('[id]')) expect(node.id).toMatch(/^(user-content-|footnote-label$)/);
    expect(container.querySelectorAll('[name]')).toHaveLength(0);
    if (footnotes) {
      // The note's link and its way back still lead to their targets.
      const links = [...container.querySelectorAll('a[href^="#user-content-fn"]')];
      expect(links.length).toBeGreaterThan(0);
      for (const link of links) expect(container.querySelector(link.getAttribute('href')!)).toBeTruthy();
    }
  });

  it('heading anchors of the answer renderer lead to their prefixed headings', () => {
    const { container } = render(
      <I18nextProvider i18n={i18n}>
        <MarkdownRenderer content={'## isTessarkaDesktop\n\n## Results'} />
      </I18nextProvider>,
    );
    const headings = [...container.querySelectorAll('h2')];
    expect(headings.map((heading) => heading.id)).toEqual(['user-content-istessarkadesktop', 'user-content-results']);
    for (const heading of headings) expect(heading.querySelector('a')?.getAttribute('href')).toBe(`#${heading.id}`);
  });
});
