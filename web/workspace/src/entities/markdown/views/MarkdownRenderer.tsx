// Answers, planner thoughts and step results: markdown with raw HTML (sanitised), math, fenced
// code and reference markers.
import 'katex/dist/katex.min.css';
import 'highlight.js/styles/github.css';
import '../markdown.css';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import Markdown from 'react-markdown';
import rehypeAutolinkHeadings from 'rehype-autolink-headings';
import rehypeHighlight from 'rehype-highlight';
import rehypeKatex from 'rehype-katex';
import rehypeRaw from 'rehype-raw';
import rehypeSlug from 'rehype-slug';
import remarkGfm from 'remark-gfm';
import remarkMath from 'remark-math';
import type { PluggableList } from 'unified';

import { rehypeCutNesting, remarkCutNesting } from '../nestingLimit';
import { useCardClickHandler } from '../hooks/useCardClickHandler';
import { rehypeReferenceIcons, rehyprRefCitation } from '../referenceMarkers';
import { USER_CONTENT_PREFIX } from '../../../utils/sanitize';
import { rehypeOutsideLinks, rehypeSanitizeAnswer } from '../rehypeSanitize';

// The nesting cut runs first in each phase, before any step that walks the tree recursively.
const REMARK_PLUGINS: PluggableList = [remarkGfm, remarkMath, remarkCutNesting];

const REHYPE_PLUGINS: PluggableList = [
  rehypeRaw,
  rehypeCutNesting,
  rehypeSanitizeAnswer,
  rehypeOutsideLinks,
  rehypeReferenceIcons,
  rehyprRefCitation,
  [rehypeKatex, { strict: false, throwOnError: false, output: 'html' }],
  [rehypeHighlight, { detect: false, ignoreMissing: true }],
  // Heading ids come from the service's text: under the prefix of content ids, like the footnotes'.
  [rehypeSlug, { prefix: USER_CONTENT_PREFIX }],
  rehypeAutolinkHeadings,
];

/** The text a content renders: text as it is, anything else as its JSON text. */
export function contentText(content: unknown): string {
  if (typeof content === 'string') return content;
  if (content === undefined) return '';
  try {
    return JSON.stringify(content) ?? '';
  } catch {
    return String(content);
  }
}

export interface MarkdownRendererProps {
  content: unknown;
  id?: string;
}

function Renderer({ content, id }: MarkdownRendererProps) {
  const { t } = useTranslation();
  useCardClickHandler();
  const text = contentText(content);
  return (
    <div className="markdown-container" id={id}>
      {text === '[]' ? (
        <p>{t('common.noData')}</p>
      ) : (
        <Markdown remarkPlugins={REMARK_PLUGINS} rehypePlugins={REHYPE_PLUGINS}>
          {text}
        </Markdown>
      )}
    </div>
  );
}

export const MarkdownRenderer = memo(Renderer, (a, b) => a.content === b.content && a.id === b.id);
