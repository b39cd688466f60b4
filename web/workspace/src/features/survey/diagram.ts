// The taxonomy as a mermaid flowchart: the flowchart text with escaped labels, the folding of leaf
// papers into one list node, node levels read back from the text, and clickable citation markers.
import type { SurveyPaper, TreeNode } from './surveyContent';

const IDENTIFIER = /^[A-Za-z][A-Za-z0-9_]*$/;

/** Label text for the flowchart: markup characters escaped, quotes and mermaid delimiters replaced. */
export function escapeLabel(title: unknown): string {
  return String(title ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/\r?\n/g, '<br/>')
    .replace(/"/g, "'")
    // Mermaid reads |, { and } as syntax; their full-width forms (\uFF5C, \uFF5B, \uFF5D) look the same.
    .replace(/\|/g, '\uFF5C')
    .replace(/\{/g, '\uFF5B')
    .replace(/\}/g, '\uFF5D');
}

const WIDE_RANGES: [number, number][] = [
  [0x1100, 0x11ff],
  [0x2e80, 0xa4cf],
  [0xac00, 0xd7af],
  [0xf900, 0xfaff],
  [0xfe10, 0xfe6f],
  [0xff00, 0xffef],
  [0x4e00, 0x9fff],
];

export function displayWidth(text: string): number {
  let width = 0;
  for (const ch of String(text ?? '')) {
    const code = ch.codePointAt(0)!;
    width += WIDE_RANGES.some(([low, high]) => code >= low && code <= high) ? 2 : 1;
  }
  return width;
}

const childrenOf = (node: TreeNode): TreeNode[] =>
  Array.isArray(node.children) ? node.children.filter((child) => !!child && typeof child === 'object') : [];

interface Placed {
  id: string;
  depth: number;
  title: string;
  leaf: boolean;
  parent: string | null;
}

export const LEAF_LABEL_STYLE = 'display:flex;flex-wrap:wrap;gap:10px 10px;align-items:center;width:220px;';
const LEAF_LINE_STYLE = 'flex:0 1 auto;white-space:nowrap;';

const CLASS_DEFS = [
  '    classDef level0 fill:#f5f7fa,stroke:#8a8f98,stroke-width:2px;',
  '    classDef level1 fill:#e7f0ff,stroke:#4a90e2,stroke-width:2px;',
  '    classDef level2 fill:#fdf0f5,stroke:#d4a5b8,stroke-width:2px;',
  '    classDef level3 fill:#ffffff,stroke:#d0d0d0,stroke-width:2px;',
  '    classDef last fill:#ffffff,stroke:#d0d0d0,stroke-width:2px;',
  '    classDef default fill:#F9F9F9,stroke:#d0d0d0;',
  '    classDef hover fill:#FFF3CD,stroke:#FF9800,stroke-width:2px;',
];

/** Whether the math renderer reads a `$$…$$` formula's text (as the flowchart holds it). */
export type MathCheck = (tex: string) => boolean;

// The diagram library draws the text between two "$$" of a label as math and fails the whole
// diagram when one formula does not parse. Its own pattern, so the pairs found here are its pairs.
const MATH_PAIR = /\$\$(.*?)\$\$/g;

// An invisible character that allows no line break. An entity for "$" would not do: the diagram
// library decodes a label's entities (through its sanitiser) before it looks for formulas.
const WORD_JOINER = '\u2060';

/**
 * A label title (already escaped) whose formulas the math renderer cannot read keeps them as plain
 * text: every "$$" outside a readable pair gets an invisible word joiner between its two "$", so it
 * still reads "$$" but is no delimiter. Each line is taken alone, so no pair spans two lines;
 * readable formulas stay math.
 */
export function plainUnparsableMath(title: string, parses: MathCheck): string {
  if (!title.includes('$$')) return title;
  const plain = (text: string) => text.replace(/(?<=\$)\$/g, `${WORD_JOINER}$`);
  return title
    .split('<br/>')
    .map((line) => {
      let out = '';
      let last = 0;
      for (const match of line.matchAll(MATH_PAIR)) {
        if (!parses(match[1])) continue;
        out += plain(line.slice(last, match.index)) + match[0];
        last = match.index + match[0].length;
      }
      return out + plain(line.slice(last));
    })
    .join('<br/>');
}

/**
 * The taxonomy as flowchart text. With `mathParses`, titles holding formulas it cannot read show
 * those as plain text instead of failing the whole diagram.
 */
export function jsonToMermaid(tree: TreeNode | null | undefined, mathParses?: MathCheck): string {
  const placed: Placed[] = [];
  const taken = new Set<string>();
  const bySource = new Map<string, string>();
  let counter = 0;
  const nextFree = () => {
    let id = `n${counter++}`;
    while (taken.has(id)) id = `n${counter++}`;
    return id;
  };
  const idFor = (node: TreeNode): string => {
    const source = node.id;
    const sourceKey = source === undefined || source === null ? null : `${typeof source}:${source}`;
    if (sourceKey && bySource.has(sourceKey)) return bySource.get(sourceKey)!;
    let id: string;
    if (typeof source === 'string' && IDENTIFIER.test(source)) id = source;
    else if (typeof source === 'number' && Number.isFinite(source)) id = `n${source}`;
    else id = nextFree();
    if (taken.has(id)) id = nextFree();
    taken.add(id);
    if (sourceKey) bySource.set(sourceKey, id);
    return id;
  };
  const walk = (node: TreeNode, depth: number, parent: string | null) => {
    const id = idFor(node);
    const kids = childrenOf(node);
    const title = escapeLabel(node.title);
    placed.push({ id, depth, title: mathParses ? plainUnparsableMath(title, mathParses) : title, leaf: kids.length === 0, parent });
    for (const child of kids) walk(child, depth + 1, id);
  };
  if (tree && typeof tree === 'object') walk(tree, 0, null);

  const widest = new Map<number, number>();
  for (const node of placed) widest.set(node.depth, Math.max(widest.get(node.depth) ?? 0, displayWidth(node.title)));
  const widthAt = (depth: number) => Math.min(48, Math.max(12, (widest.get(depth) ?? 0) + 4)) / 2;

  const label = (node: Placed) => {
    if (!node.leaf) {
      // Lines break between words; only a word wider than the label is cut.
      const style = `display:inline-block;width:${widthAt(node.depth)}ch;text-align:left;white-space:normal;overflow-wrap:anywhere;line-height:1.25;`;
      return `<div style='${style}'>${node.title}</div>`;
    }
    const lines = node.title
      .split('<br/>')
      .filter((line) => line.trim() !== '')
      .map((line) => `<span style='${LEAF_LINE_STYLE}'>${line}</span>`)
      .join('');
    return `<div style='${LEAF_LABEL_STYLE}'>${lines}</div>`;
  };

  const lines = ["%%{init: {'flowchart': {'nodeSpacing': 8, 'rankSpacing': 16}}}%%", 'flowchart LR'];
  for (const node of placed) lines.push(`    ${node.id}["${label(node)}"]`);
  for (const node of placed) if (node.parent) lines.push(`    ${node.parent} --> ${node.id}`);
  lines.push('', ...CLASS_DEFS);
  for (const node of placed) {
    const name = node.leaf ? 'last' : node.depth < 4 ? `level${node.depth}` : 'default';
    lines.push(`    class ${node.id} ${name};`);
  }
  lines.push('');
  for (const node of placed) {
    const tip = node.title.replace(/<br\/>/g, ' ').replace(/\r?\n/g, ' ').trim();
    lines.push(`    click ${node.id} mermaidNodeClick${tip ? ` "${tip}"` : ''}`);
  }
  return lines.join('\n');
}

// \uFF08 \uFF09: full-width parentheses; \u3010 \u3011: black lenticular brackets.
const BRACKETS = /^[\s[\]()\uFF08\uFF09\u3010\u3011]+|[\s[\]()\uFF08\uFF09\u3010\u3011]+$/g;

/**
 * Each group of sibling leaves becomes one leaf listing them: a leaf naming a paper is written as
 * that paper's marker "[id]", any other leaf as its title.
 */
export function simplifiedMermaidJson(tree: TreeNode | null | undefined, papers: SurveyPaper[] = []): TreeNode | null {
  if (!tree || typeof tree !== 'object') return null;
  const lineOf = (leaf: TreeNode) => {
    const title = String(leaf.title ?? '');
    const paper = papers.find((p) => {
      const id = String(p?.id ?? '').trim();
      return id !== '' && title.includes(id);
    });
    return paper ? `[${String(paper.id).trim().replace(BRACKETS, '')}]` : title;
  };
  const fold = (node: TreeNode): TreeNode => {
    const kids = childrenOf(node);
    if (kids.length === 0) return { ...node, children: [] };
    const leaves = kids.filter((child) => childrenOf(child).length === 0);
    const out: TreeNode[] = [];
    let folded = false;
    for (const child of kids) {
      if (childrenOf(child).length > 0) {
        out.push(fold(child));
      } else if (!folded) {
        folded = true;
        out.push({ ...child, title: leaves.map(lineOf).join('\n'), children: [] });
      }
    }
    return { ...node, children: out };
  };
  return fold(tree);
}

/** Node levels and leaves read back from a flowchart's edge lines. */
export function mermaidLevels(text: string): { levels: Map<string, number>; leaves: Set<string> } {
  const edges: [string, string][] = [];
  const seen: string[] = [];
  const note = (id: string) => {
    if (!seen.includes(id)) seen.push(id);
  };
  for (const line of String(text ?? '').split('\n')) {
    const match = /^\s*([A-Za-z_][\w]*)\s+-->\s+([A-Za-z_][\w]*)\s*$/.exec(line);
    if (!match) continue;
    edges.push([match[1], match[2]]);
    note(match[1]);
    note(match[2]);
  }
  const incoming = new Set(edges.map(([, to]) => to));
  const outgoing = new Set(edges.map(([from]) => from));
  let roots = seen.filter((id) => !incoming.has(id));
  if (roots.length === 0 && seen.length > 0) roots = [seen[0]];
  const levels = new Map<string, number>();
  const queue = [...roots];
  for (const root of roots) levels.set(root, 0);
  const visits = new Map<string, number>();
  while (queue.length > 0) {
    const id = queue.shift()!;
    // A cycle in a hostile text must not loop forever.
    const count = (visits.get(id) ?? 0) + 1;
    visits.set(id, count);
    if (count > seen.length) continue;
    for (const [from, to] of edges) {
      if (from !== id) continue;
      const level = Math.max(levels.get(to) ?? 0, (levels.get(id) ?? 0) + 1);
      if (levels.get(to) !== level) {
        levels.set(to, level);
        queue.push(to);
      } else if (!queue.includes(to)) queue.push(to);
    }
  }
  const leaves = new Set(seen.filter((id) => !outgoing.has(id)));
  return { levels, leaves };
}

/** Citation markers in rendered HTML become clickable "[N]" spans (the one rewrite the text helpers own). */
export { replaceMd } from '../../utils/json';
