// The review as Markdown: the page copy with plain headings and references, diagrams as fenced
// mermaid blocks.
import { saveAs } from 'file-saver';
import TurndownService from 'turndown';

import { MERMAID_CONTAINER_SELECTOR, SURVEY_CLASSES as C, exportFileName, removeControls } from './exportTypes';

function replaceWith(element: Element, tag: string, text: string): void {
  const next = element.ownerDocument.createElement(tag);
  next.textContent = text;
  element.replaceWith(next);
}

/**
 * The diagram's text for a Markdown reader: the labels' styled wrappers (there for the page's own
 * drawing) go, a leaf's lines stay apart as mermaid line breaks. Labels are escaped, so every tag
 * in the text is one of these wrappers.
 */
export function plainMermaidCode(code: string): string {
  return code.replace(/\["(.*?)"\]/g, (_all, label: string) => {
    const lines = label
      .replace(/<span style='[^']*'>(.*?)<\/span>/g, '$1<br/>')
      .replace(/<div style='[^']*'>/g, '')
      .replace(/<\/div>/g, '')
      .replace(/(?:<br\/>)+$/, '');
    return `["${lines}"]`;
  });
}

// Turndown escapes every character that could start Markdown; a citation marker "[1]" is no link
// without a link definition, and a number before a heading's text is no list, so both stay as written.
const unescapeMarkers = (text: string) => text.replace(/\\\[(\d+)\\\]/g, '[$1]');

export function surveyToMarkdown(page: HTMLElement, title: string): string {
  const copy = page.cloneNode(true) as HTMLElement;
  removeControls(copy);
  for (const element of Array.from(copy.querySelectorAll(`.${C.headerTitle}`))) {
    const text = title.trim();
    if (text) replaceWith(element, 'h1', text);
    else element.remove();
  }
  for (const element of Array.from(copy.querySelectorAll(`.${C.surveyContentItemTitle}, .${C.referencesTitle}`))) {
    const secondary = element.classList.contains(C.surveyContentSecondaryTitle);
    replaceWith(element, secondary ? 'h3' : 'h2', (element.textContent ?? '').trim());
  }
  for (const element of Array.from(copy.querySelectorAll(`.${C.referenceItem}`))) {
    replaceWith(element, 'p', (element.textContent ?? '').trim());
  }
  for (const element of Array.from(copy.querySelectorAll(MERMAID_CONTAINER_SELECTOR))) {
    const code = element.getAttribute('data-mermaid-code');
    if (!code) {
      element.remove();
      continue;
    }
    const pre = element.ownerDocument.createElement('pre');
    pre.setAttribute('data-mermaid-block', 'true');
    pre.textContent = plainMermaidCode(code);
    element.replaceWith(pre);
  }
  const service = new TurndownService({ headingStyle: 'atx', bulletListMarker: '-', codeBlockStyle: 'fenced' });
  service.addRule('mermaidBlock', {
    filter: (node) => node.nodeName === 'PRE' && (node as HTMLElement).getAttribute('data-mermaid-block') === 'true',
    replacement: (_content, node) => `\n\n\`\`\`mermaid\n${node.textContent ?? ''}\n\`\`\`\n\n`,
  });
  service.addRule('plainHeading', {
    filter: ['h1', 'h2', 'h3', 'h4', 'h5', 'h6'],
    replacement: (content, node) => {
      const level = Number(node.nodeName.charAt(1));
      const text = content.replace(/\s*\n+\s*/g, ' ').trim().replace(/^(\d+)\\\./, '$1.');
      return `\n\n${'#'.repeat(level)} ${text}\n\n`;
    },
  });
  return unescapeMarkers(service.turndown(copy));
}

export function exportMarkdown(page: HTMLElement, title: string): void {
  const text = surveyToMarkdown(page, title);
  saveAs(new Blob([text], { type: 'text/markdown;charset=utf-8' }), exportFileName(title, 'md'));
}
