// Review Markdown as safe HTML: markdown-it without raw HTML under the shared nesting cut,
// clickable citation markers, then the shared sanitiser; results are cached per text (the oldest of
// 100 entries goes first).
import MarkdownIt from 'markdown-it';

import { markdownItCutNesting } from '../../entities/markdown';
import { sanitizeToFragment } from '../../utils/sanitize';
import { replaceMd } from './diagram';

const markdown = new MarkdownIt().use(markdownItCutNesting);
const CACHE_LIMIT = 100;
const cache = new Map<string, string>();

// \uFF10-\uFF19: full-width digits.
const MARKER_ONLY = /^\[[0-9\uFF10-\uFF19]+\]$/;

function render(text: string): string {
  const fragment = sanitizeToFragment(replaceMd(markdown.render(text)));
  for (const span of Array.from(fragment.querySelectorAll('span'))) {
    if (MARKER_ONLY.test((span.textContent ?? '').trim()) && span.children.length === 0) span.className = 'citation-ref';
  }
  const holder = document.createElement('div');
  holder.appendChild(fragment);
  return holder.innerHTML;
}

export function renderSurveyMarkdown(text: unknown): string {
  const source = typeof text === 'string' ? text : '';
  if (!source) return '';
  const hit = cache.get(source);
  if (hit !== undefined) return hit;
  const html = render(source);
  cache.set(source, html);
  if (cache.size > CACHE_LIMIT) cache.delete(cache.keys().next().value as string);
  return html;
}
