// The review as Markdown: the page copy with plain headings and references, diagrams as fenced
// mermaid blocks.
import { saveAs } from 'file-saver';
import TurndownService from 'turndown';

import { MENU_ID, MERMAID_CONTAINER_SELECTOR, SURVEY_CLASSES as C, exportFileName } from './exportTypes';

function replaceWith(element: Element, tag: string, text: string): void {
  const next = element.ownerDocument.createElement(tag);
  next.textContent = text;
  element.replaceWith(next);
}

export function surveyToMarkdown(page: HTMLElement, title: string): string {
  const copy = page.cloneNode(true) as HTMLElement;
  copy.querySelector(`#${MENU_ID}`)?.remove();
  for (const element of Array.from(copy.querySelectorAll(`.${C.headerLang}`))) element.remove();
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
    pre.textContent = code;
    element.replaceWith(pre);
  }
  const service = new TurndownService({ headingStyle: 'atx', bulletListMarker: '-', codeBlockStyle: 'fenced' });
  service.addRule('mermaidBlock', {
    filter: (node) => node.nodeName === 'PRE' && (node as HTMLElement).getAttribute('data-mermaid-block') === 'true',
    replacement: (_content, node) => `\n\n\`\`\`mermaid\n${node.textContent ?? ''}\n\`\`\`\n\n`,
  });
  return service.turndown(copy);
}

export function exportMarkdown(page: HTMLElement, title: string): void {
  const text = surveyToMarkdown(page, title);
  saveAs(new Blob([text], { type: 'text/markdown;charset=utf-8' }), exportFileName(title, 'md'));
}
