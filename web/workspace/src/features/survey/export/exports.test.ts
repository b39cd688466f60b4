import { describe, expect, it } from 'vitest';

import { collectPdfSections } from './exportPdf';
import { surveyToMarkdown } from './exportMarkdown';
import { buildWordHtml } from './exportWord';

function page(): HTMLElement {
  const root = document.createElement('div');
  root.innerHTML = `
    <div class="survey-header"><h1 class="survey-header-title">GNN review</h1><button class="survey-header-lang">English (EN)</button></div>
    <div class="survey-content"><div class="survey-content-wrap">
      <div class="survey-content-item"><h2 class="survey-content-item-title">1. Introduction</h2>
        <div class="survey-content-item-content"><p>First paragraph.</p><p>Second <span class="citation-ref">[1]</span>.</p></div></div>
      <div class="survey-content-item"><div id="mermaid-container" data-mermaid-code="flowchart LR&#10;    a --> b"><svg></svg></div></div>
      <div class="survey-content-item"><h3 class="survey-content-item-title survey-content-secondary-title">2.1 Methods</h3>
        <div class="survey-content-item-content"><p>Body.</p></div></div>
      <div class="survey-content-item"><h3 class="survey-content-item-title survey-content-secondary-title">2.1 Methods</h3>
        <div class="survey-content-item-content"><p>Body.</p></div></div>
      <div class="survey-content-item references"><h2 class="references-title">Reference</h2>
        <a class="reference-item" href="https://example.org"><span class="reference-item-link">[1]</span> A. Smith. Deep[J]. .</a>
        <div class="reference-item"><span class="reference-item-link">[2]</span> B. Lee. Wide[J]. .</div></div>
    </div></div>
    <div id="surveyMenuWrapper">Menu 1. Introduction</div>`;
  return root;
}

describe('markdown export', () => {
  it('writes headings, references as paragraphs and the diagram as a fenced mermaid block', () => {
    const text = surveyToMarkdown(page(), ' GNN review ');
    expect(text).toContain('# GNN review');
    // A heading's leading number is escaped so it does not read as a list.
    expect(text).toContain('## 1\\. Introduction');
    expect(text).toContain('### 2.1 Methods');
    expect(text).toContain('```mermaid\nflowchart LR\n    a --> b\n```');
    // Each reference is its own paragraph (turndown escapes the brackets).
    expect(text).toContain('\n\n\\[1\\] A. Smith. Deep');
    expect(text).not.toContain('Menu');
    expect(text).not.toContain('English (EN)');
  });
});

describe('pdf sections', () => {
  it('reads titles, paragraphs, images and references, and keeps one of two identical sections', async () => {
    const sections = await collectPdfSections(page(), async () => 'data:image/png;base64,AAAA');
    expect(sections).toEqual([
      { title: '1. Introduction', paragraphs: ['First paragraph.', 'Second [1].'], images: [], references: [] },
      { title: '', paragraphs: [], images: ['data:image/png;base64,AAAA'], references: [] },
      { title: '2.1 Methods', paragraphs: ['Body.'], images: [], references: [] },
      {
        title: 'Reference',
        paragraphs: [],
        images: [],
        references: [
          { id: '[1]', title: 'A. Smith. Deep[J]. .' },
          { id: '[2]', title: 'B. Lee. Wide[J]. .' },
        ],
      },
    ]);
  });

  it('a diagram that cannot be drawn is left out', async () => {
    const sections = await collectPdfSections(page(), async () => {
      throw new Error('no canvas');
    });
    expect(sections.some((section) => section.images.length > 0)).toBe(false);
  });
});

describe('word export', () => {
  it('drops the menu and writes references as italic paragraphs', async () => {
    // jsdom loads no images: the diagram stays out of this test.
    const source = page();
    source.querySelector('svg')?.remove();
    const html = await buildWordHtml({ sourceDom: source, realSourceDom: source });
    expect(html).toMatch(/^<!DOCTYPE html><html lang="en"><head><meta charset="UTF-8"><title>survey<\/title>/);
    expect(html).toContain('@page { size: A4; margin: 2.54cm 3.18cm; }');
    expect(html).not.toContain('surveyMenuWrapper');
    expect(html).toMatch(/<p style="[^"]*font-style:italic[^"]*">\[1\] A\. Smith/);
  });
});
