// The answer text as HTML: quote anchors, then Markdown (raw HTML allowed, as the service's
// answers carry some) under the shared nesting cut, then the shared sanitiser, which keeps the
// anchors' data attributes.
import MarkdownIt from 'markdown-it';

import { markdownItCutNesting } from '../../entities/markdown';
import { sanitizeHtml } from '../../utils/sanitize';
import { withQuoteAnchors } from './roundContent';

const markdown = new MarkdownIt({ html: true, linkify: false }).use(markdownItCutNesting);

export const ANSWER_SANITIZE_OPTIONS = { extraAttrs: ['data-run-id', 'data-quote-index'] } as const;

export function renderAnswerHtml(text: string, runId: string, evidence: Record<string, string[]>): string {
  return sanitizeHtml(markdown.render(withQuoteAnchors(text, runId, evidence)), ANSWER_SANITIZE_OPTIONS);
}

export const QUOTE_ANCHOR_EVENT = 'tessarka:quote-anchor';

/**
 * A plain left click on a quote anchor whose "#..." target is an element of the page scrolls it
 * into view, puts the target in the address's hash without a new history entry, and tells the
 * evidence cards which one was asked for.
 */
export function handleQuoteAnchorClick(event: MouseEvent | React.MouseEvent): void {
  if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
  const target = event.target as Element | null;
  const link = target?.closest?.('a.quote-anchor-link');
  const href = link?.getAttribute('href');
  if (!href || !href.startsWith('#')) return;
  let id: string;
  try {
    id = decodeURIComponent(href.slice(1));
  } catch {
    id = href.slice(1);
  }
  const element = id ? document.getElementById(id) : null;
  if (!element) return;
  event.preventDefault();
  element.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
  window.history.replaceState(window.history.state, '', href);
  window.dispatchEvent(new CustomEvent(QUOTE_ANCHOR_EVENT, { detail: { id } }));
}
