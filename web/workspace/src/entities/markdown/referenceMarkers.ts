// Reference markers in answer text become clickable reference icons: "<|1,2|>" (reference form)
// and "[citation: 3, 7]" (citation form). Only numbers 0..99 are kept.
import type { Element, ElementContent, Parent, Root, Text } from 'hast';

interface MarkerForm {
  pattern: RegExp;
  classes: string[];
}

const REFERENCE_FORM: MarkerForm = { pattern: /<\|([0-9,]*)\|>/g, classes: ['referenceIcon'] };
const CITATION_FORM: MarkerForm = { pattern: /\[citation:([0-9,\s]*)\]/g, classes: ['referenceIcon', 'citationIcon'] };

/** The kept numbers of a marker's list, in its order. */
export function markerNumbers(list: string): number[] {
  const kept: number[] = [];
  for (const part of list.split(',')) {
    const text = part.trim();
    if (!/^\d+$/.test(text)) continue;
    const value = Number(text);
    if (value <= 99) kept.push(value);
  }
  return kept;
}

const icon = (value: number, classes: string[]): Element => ({
  type: 'element',
  tagName: 'span',
  properties: { className: [...classes], dataReferenceId: String(value) },
  children: [{ type: 'text', value: String(value) }],
});

/** The pieces a text node becomes, or null when it holds no marker. */
function splitText(value: string, form: MarkerForm): ElementContent[] | null {
  const pieces: ElementContent[] = [];
  let last = 0;
  let found = false;
  for (const match of value.matchAll(form.pattern)) {
    found = true;
    const at = match.index ?? 0;
    if (at > last) pieces.push({ type: 'text', value: value.slice(last, at) });
    const numbers = markerNumbers(match[1]);
    if (numbers.length > 0) {
      pieces.push({
        type: 'element',
        tagName: 'span',
        properties: {},
        children: numbers.map((n) => icon(n, form.classes)),
      });
    }
    last = at + match[0].length;
  }
  if (!found) return null;
  if (last < value.length) pieces.push({ type: 'text', value: value.slice(last) });
  return pieces;
}

function replaceMarkers(tree: Root, form: MarkerForm): void {
  const visit = (parent: Parent) => {
    parent.children.forEach((child, i) => {
      if (child.type === 'text') {
        const pieces = splitText((child as Text).value, form);
        if (pieces) {
          parent.children[i] = { type: 'element', tagName: 'span', properties: {}, children: pieces };
        }
      } else if ('children' in child) {
        visit(child as Parent);
      }
    });
  };
  visit(tree);
}

export function rehypeReferenceIcons() {
  return (tree: Root) => replaceMarkers(tree, REFERENCE_FORM);
}

export function rehyprRefCitation() {
  return (tree: Root) => replaceMarkers(tree, CITATION_FORM);
}
