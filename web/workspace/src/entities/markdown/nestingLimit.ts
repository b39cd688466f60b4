// Service and model text can nest without bound (thousands of quote levels or <div>s). The markdown
// and HTML trees are walked recursively further down the pipeline and by the renderer, so beyond a
// fixed depth a subtree is replaced by its plain text: what it says stays readable, the page stays up.

/** The deepest nesting rendered as structure; below it the content shows as text. */
export const MAX_NESTING_DEPTH = 48;

interface TreeNode {
  type: string;
  value?: unknown;
  children?: TreeNode[];
  tagName?: string;
}

// Nodes whose text stands apart from its neighbours' (markdown blocks and HTML block elements),
// and the ones that are a line break: in the text of a cut subtree they are separated by a line
// break, so the words of two paragraphs, list items or quote levels never run together.
const BLOCK_TYPES = new Set(['paragraph', 'heading', 'blockquote', 'list', 'listItem', 'code', 'math', 'table', 'tableRow', 'tableCell', 'footnoteDefinition', 'definition']);
const BLOCK_TAGS = new Set([
  'address', 'article', 'aside', 'blockquote', 'dd', 'details', 'div', 'dl', 'dt', 'figcaption', 'figure', 'footer',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'li', 'main', 'nav', 'ol', 'p', 'pre', 'section', 'summary',
  'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'tr', 'ul',
]);
const BREAK_TYPES = new Set(['break', 'thematicBreak']);
const BREAK_TAGS = new Set(['br', 'hr']);

const isBlock = (node: TreeNode) => BLOCK_TYPES.has(node.type) || (node.type === 'element' && BLOCK_TAGS.has(node.tagName ?? ''));
const isBreak = (node: TreeNode) => BREAK_TYPES.has(node.type) || (node.type === 'element' && BREAK_TAGS.has(node.tagName ?? ''));

// Marks the end of a block's children on the walk's stack.
const BLOCK_END: TreeNode = { type: 'blockEnd' };

/** The text of a subtree, collected without recursion; blocks and line breaks keep their words apart. */
export function textOfTree(node: TreeNode): string {
  const parts: string[] = [];
  const separate = () => {
    const last = parts[parts.length - 1];
    if (last !== undefined && !/\s$/.test(last)) parts.push('\n');
  };
  const stack: TreeNode[] = [node];
  while (stack.length) {
    const next = stack.pop()!;
    if (next === BLOCK_END || isBreak(next)) {
      separate();
      continue;
    }
    if (typeof next.value === 'string' && next.type !== 'comment') parts.push(next.value);
    if (!next.children) continue;
    if (isBlock(next)) {
      separate();
      stack.push(BLOCK_END);
    }
    for (let i = next.children.length - 1; i >= 0; i -= 1) stack.push(next.children[i]);
  }
  if (parts[parts.length - 1] === '\n') parts.pop();
  return parts.join('');
}

// Markdown nodes that sit inside a paragraph's text (their plain-text stand-in is a text node);
// any other deep node stands in as a paragraph.
const PHRASING = new Set(['emphasis', 'strong', 'delete', 'link', 'linkReference', 'inlineCode', 'inlineMath', 'text', 'break', 'image', 'imageReference', 'footnoteReference', 'html']);

function cut(tree: TreeNode, replace: (node: TreeNode) => TreeNode): void {
  const stack: [TreeNode, number][] = [[tree, 0]];
  while (stack.length) {
    const [node, depth] = stack.pop()!;
    const children = node.children;
    if (!children) continue;
    for (let i = 0; i < children.length; i += 1) {
      const child = children[i];
      if (!child.children || child.children.length === 0) continue;
      if (depth + 1 >= MAX_NESTING_DEPTH) children[i] = replace(child);
      else stack.push([child, depth + 1]);
    }
  }
}

const VOID_TAGS = new Set(['area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'link', 'meta', 'source', 'track', 'wbr']);
const TAG = /<\/?([A-Za-z][A-Za-z0-9-]*)\b[^>]*>/g;

/**
 * Raw HTML is parsed into a tree later on (recursively); its tags are filtered here in document
 * order, across every raw piece, so that elements open at most to the limit. Tags deeper than that
 * are dropped (with their closing tags) and their text stays; a dropped block's tag leaves a line
 * break, so the words on either side stay apart.
 */
export function limitRawHtmlNesting(pieces: string[], limit = MAX_NESTING_DEPTH): string[] {
  let depth = 0;
  let dropped = 0;
  return pieces.map((raw) =>
    raw.replace(TAG, (tag, name: string) => {
      const lower = name.toLowerCase();
      const gone = BLOCK_TAGS.has(lower) ? '\n' : '';
      if (tag.startsWith('</')) {
        if (dropped > 0) {
          dropped -= 1;
          return gone;
        }
        depth = Math.max(0, depth - 1);
        return tag;
      }
      if (VOID_TAGS.has(lower) || tag.endsWith('/>')) return tag;
      if (depth >= limit) {
        dropped += 1;
        return gone;
      }
      depth += 1;
      return tag;
    }),
  );
}

/** The raw HTML nodes of a markdown tree in document order, found without recursion. */
function rawHtmlNodes(tree: TreeNode): TreeNode[] {
  const found: TreeNode[] = [];
  const stack: TreeNode[] = [tree];
  while (stack.length) {
    const node = stack.pop()!;
    if (node.type === 'html' && typeof node.value === 'string') found.push(node);
    if (node.children) for (let i = node.children.length - 1; i >= 0; i -= 1) stack.push(node.children[i]);
  }
  return found;
}

/** remark plugin: markdown deeper than the limit becomes plain text; raw HTML opens to the limit. */
export function remarkCutNesting() {
  return (tree: TreeNode) => {
    cut(tree, (node) => {
      const text: TreeNode = { type: 'text', value: textOfTree(node) };
      return PHRASING.has(node.type) ? text : { type: 'paragraph', children: [text] };
    });
    const raw = rawHtmlNodes(tree);
    limitRawHtmlNesting(raw.map((node) => node.value as string)).forEach((value, i) => {
      raw[i].value = value;
    });
  };
}

/** rehype plugin (after raw HTML is parsed): elements deeper than the limit become plain text. */
export function rehypeCutNesting() {
  return (tree: TreeNode) => cut(tree, (node) => ({ type: 'text', value: textOfTree(node) }));
}
