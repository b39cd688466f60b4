// Text rendered with markdown-it gets the same nesting cut as the answer renderer: markdown-it
// stops at its own depth and drops everything below it, so a text that nests that deep is first
// cut by the shared remark cut (the deep part becomes plain text) and then rendered; raw HTML
// opens to the shared limit. Text of ordinary depth is rendered exactly as written.
import type MarkdownIt from 'markdown-it';
import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import remarkStringify from 'remark-stringify';
import { unified } from 'unified';

import { limitRawHtmlNesting, MAX_NESTING_DEPTH, remarkCutNesting } from './nestingLimit';

type Token = ReturnType<MarkdownIt['parse']>[number];

/** The deepest nesting of a token list: block levels, and inline levels below their block. */
function deepestLevel(tokens: Token[]): number {
  let deepest = 0;
  for (const token of tokens) {
    deepest = Math.max(deepest, token.level);
    for (const child of token.children ?? []) deepest = Math.max(deepest, token.level + 1 + child.level);
  }
  return deepest;
}

const cutter = unified().use(remarkParse).use(remarkGfm).use(remarkCutNesting).use(remarkStringify);

/** The markdown text with everything below the nesting limit written as plain text. */
export function cutMarkdownNesting(text: string): string {
  return String(cutter.processSync(text));
}

/** The raw HTML of the tokens, in document order, opened at most to the limit. */
function limitHtmlTokens(tokens: Token[]): void {
  const raw: Token[] = [];
  for (const token of tokens) {
    if (token.type === 'html_block') raw.push(token);
    for (const child of token.children ?? []) if (child.type === 'html_inline') raw.push(child);
  }
  if (raw.length === 0) return;
  limitRawHtmlNesting(raw.map((token) => token.content)).forEach((content, i) => {
    raw[i].content = content;
  });
}

/** markdown-it plugin: the shared nesting cut before rendering. */
export function markdownItCutNesting(md: MarkdownIt): void {
  const parse = md.parse.bind(md);
  md.parse = (src, env) => {
    let tokens = parse(src, env);
    if (deepestLevel(tokens) >= MAX_NESTING_DEPTH) tokens = parse(cutMarkdownNesting(src), env);
    limitHtmlTokens(tokens);
    return tokens;
  };
}
