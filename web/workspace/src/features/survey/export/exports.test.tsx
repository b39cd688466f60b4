import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { saveAs } from 'file-saver';
import { I18nextProvider } from 'react-i18next';
import { afterEach, describe, expect, it, vi } from 'vitest';

import i18n from '../../../i18n';
import { jsonToMermaid, simplifiedMermaidJson } from '../diagram';
import { SurveyHeader } from '../views/SurveyHeader';
import { collectPdfSections } from './exportPdf';
import { surveyToMarkdown } from './exportMarkdown';
import { buildWordHtml } from './exportWord';

vi.mock('file-saver', () => ({ saveAs: vi.fn() }));

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const TREE = {
  title: 'GNN review',
  children: [{ title: '2.1 Spectral methods', children: [{ title: 'Bruna el al. [2]' }, { title: 'Gilmer el al. [1]' }] }],
};
const CODE = jsonToMermaid(simplifiedMermaidJson(TREE, [{ id: '[1]' }, { id: '[2]' }]));
const attribute = (text: string) => text.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

/** The review page as it is shown: the real header with its language, export and share controls. */
function page(): HTMLElement {
  const root = document.createElement('div');
  document.body.appendChild(root);
  render(
    <I18nextProvider i18n={i18n}>
      <SurveyHeader
        title="GNN review"
        loadingText="Generating"
        shareText="Share"
        currentLang="en"
        onLanguageChange={() => {}}
        exportDomRef={{ current: root }}
        onShare={() => {}}
      />
    </I18nextProvider>,
    { container: root },
  );
  root.insertAdjacentHTML(
    'beforeend',
    `
    <div class="survey-content"><div class="survey-content-wrap">
      <div class="survey-content-item"><h2 class="survey-content-item-title">1. Introduction</h2>
        <div class="survey-content-item-content"><p>First paragraph.</p><p>Second <span class="citation-ref">[1]</span>.</p></div></div>
      <div class="survey-content-item"><div id="mermaid-container" data-mermaid-code="${attribute(CODE)}"><svg></svg></div></div>
      <div class="survey-content-item"><h3 class="survey-content-item-title survey-content-secondary-title">2.1 Methods</h3>
        <div class="survey-content-item-content"><p>Body.</p></div></div>
      <div class="survey-content-item"><h3 class="survey-content-item-title survey-content-secondary-title">2.1 Methods</h3>
        <div class="survey-content-item-content"><p>Body.</p></div></div>
      <div class="survey-content-item references"><h2 class="references-title">Reference</h2>
        <a class="reference-item" href="https://example.org"><span class="reference-item-link">[1]</span> A. Smith. Deep[J]. .</a>
        <div class="reference-item"><span class="reference-item-link">[2]</span> B. Lee. Wide[J]. .</div></div>
    </div></div>
    <div id="surveyMenuWrapper">Menu 1. Introduction</div>`,
  );
  return root;
}

const CONTROL_LABELS = ['English (EN)', 'PDF', 'WORD', 'MARKDOWN', 'Share', 'Export', 'Review language'];

describe('markdown export', () => {
  it('writes headings, references as paragraphs and the diagram as a fenced mermaid block', () => {
    const text = surveyToMarkdown(page(), ' GNN review ');
    expect(text.startsWith('# GNN review\n\n## 1. Introduction')).toBe(true);
    expect(text).toContain('### 2.1 Methods');
    expect(text).toContain('Second [1].');
    // Each reference is its own paragraph, its marker as written.
    expect(text).toContain('\n\n[1] A. Smith. Deep');
    expect(text).not.toContain('Menu');
    for (const label of CONTROL_LABELS) expect(text).not.toContain(label);
  });

  it('writes the diagram as plain flowchart text, one leaf line per paper', () => {
    const text = surveyToMarkdown(page(), 'GNN review');
    const block = /```mermaid\n([\s\S]*?)\n```/.exec(text)?.[1] ?? '';
    expect(block).toContain('flowchart LR');
    expect(block).toContain('["2.1 Spectral methods"]');
    expect(block).toContain('["[2]<br/>[1]"]');
    expect(block).not.toMatch(/<div|<span|style=/);
  });

  it('the header saves the Markdown file and says where it went', async () => {
    const root = page();
    fireEvent.mouseEnter(screen.getByRole('button', { name: 'Export' }));
    fireEvent.click(await screen.findByText('MARKDOWN'));
    await screen.findByText('Saved GNN review-survey.md to your Downloads folder');
    const [blob, name] = vi.mocked(saveAs).mock.calls.at(-1)!;
    expect(name).toBe('GNN review-survey.md');
    const text = await new Promise<string>((resolve) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result));
      reader.readAsText(blob as Blob);
    });
    expect(text).toContain('## 1. Introduction');
    for (const label of CONTROL_LABELS) expect(text).not.toContain(label);
    root.remove();
  });

  it("a second export's notice takes the place of the first's while that one is still shown", async () => {
    // The Word converter is a classic script the page loads on first use; here it hands back its
    // input. jsdom draws no pictures: the diagram's image fails, and the Word copy keeps it as is.
    (window as unknown as { htmlDocx?: unknown }).htmlDocx = { asBlob: (html: string) => new Blob([html]) };
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.stubGlobal(
      'Image',
      class {
        onerror: (() => void) | null = null;
        set src(_value: string) {
          queueMicrotask(() => this.onerror?.());
        }
      },
    );
    const root = page();
    const exportAs = async (type: string) => {
      fireEvent.mouseEnter(screen.getByRole('button', { name: 'Export' }));
      fireEvent.click(await screen.findByRole('menuitem', { name: type }));
    };
    await exportAs('MARKDOWN');
    await screen.findByText('Saved GNN review-survey.md to your Downloads folder');
    await exportAs('WORD');
    await screen.findByText('Saved GNN review-survey.docx to your Downloads folder');
    expect(screen.queryByText('Saved GNN review-survey.md to your Downloads folder')).toBeNull();
    expect(screen.getAllByText(/to your Downloads folder$/)).toHaveLength(1);
    root.remove();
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
    source.querySelector('#mermaid-container svg')?.remove();
    const html = await buildWordHtml({ sourceDom: source, realSourceDom: source });
    expect(html).toMatch(/^<!DOCTYPE html><html lang="en"><head><meta charset="UTF-8"><title>survey<\/title>/);
    expect(html).toContain('@page { size: A4; margin: 2.54cm 3.18cm; }');
    expect(html).not.toContain('surveyMenuWrapper');
    const body = new DOMParser().parseFromString(html, 'text/html').body.textContent ?? '';
    for (const label of CONTROL_LABELS) expect(body).not.toContain(label);
    expect(body).toContain('GNN review');
    expect(html).toMatch(/<p style="[^"]*font-style:italic[^"]*">\[1\] A\. Smith/);
  });
});
