// Raw HTML inside answers passes the shared sanitiser: the tree is written out as HTML, cleaned by
// the allow-list, and read back, so the later plugins only ever see allowed markup.
import type { Element, Root, RootContent } from 'hast';
import { fromDom } from 'hast-util-from-dom';
import { toHtml } from 'hast-util-to-html';

import { sanitizeToFragment, type SanitizeOptions } from '../../utils/sanitize';
import { isHttpAddress } from '../../utils/url';

/** Besides the shared list: strike-through, rules and task-list boxes, data-* for cards and icons. */
export const ANSWER_SANITIZE_OPTIONS: SanitizeOptions = {
  extraTags: ['del', 'hr', 'input'],
  dataAttributes: true,
  userContentIds: true,
  rootRelativeLinks: true,
};

export function rehypeSanitizeAnswer() {
  return (tree: Root) => {
    const fragment = sanitizeToFragment(toHtml(tree), ANSWER_SANITIZE_OPTIONS);
    const clean = fromDom(fragment) as Root;
    tree.children = clean.children as RootContent[];
  };
}

/** Outside (http(s)) links open in a new window, which the desktop turns into a tab. */
export function rehypeOutsideLinks() {
  return (tree: Root) => {
    const visit = (node: Root | Element) => {
      for (const child of node.children) {
        if (child.type !== 'element') continue;
        if (child.tagName === 'a' && isHttpAddress(child.properties?.href)) {
          child.properties.target = '_blank';
          child.properties.rel = ['noopener', 'noreferrer'];
        }
        visit(child);
      }
    };
    visit(tree);
  };
}
