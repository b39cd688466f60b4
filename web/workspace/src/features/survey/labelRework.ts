// After mermaid has drawn the taxonomy: leaf styling, citation markers as spans and paper lines
// that open their reference. Labels are edited as DOM text nodes only, never re-parsed as HTML, so
// a title can never turn into markup.

// \uFF08 and \uFF09: full-width parentheses; \uFF10-\uFF19: full-width digits.
const MARKER = /\uFF08\s*([0-9\uFF10-\uFF19]+)\s*\uFF09|\[\s*([0-9\uFF10-\uFF19]+)\s*\]/g;

/** Splits the label's text nodes so each citation marker is a `data-index` span holding "[N]". */
function markCitations(root: Element): void {
  const doc = root.ownerDocument;
  const walker = doc.createTreeWalker(root, 4 /* NodeFilter.SHOW_TEXT */);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
  for (const text of texts) {
    const value = text.data;
    MARKER.lastIndex = 0;
    if (!MARKER.test(value)) {
      if (/[\uFF08\uFF09]/.test(value)) text.data = value.replace(/\uFF08/g, '(').replace(/\uFF09/g, ')');
      continue;
    }
    MARKER.lastIndex = 0;
    const parts: Node[] = [];
    let last = 0;
    for (let match = MARKER.exec(value); match; match = MARKER.exec(value)) {
      if (match.index > last) parts.push(doc.createTextNode(value.slice(last, match.index).replace(/\uFF08/g, '(').replace(/\uFF09/g, ')')));
      const n = match[1] ?? match[2];
      const span = doc.createElement('span');
      span.setAttribute('data-index', n);
      span.textContent = `[${n}]`;
      parts.push(span);
      last = match.index + match[0].length;
    }
    if (last < value.length) parts.push(doc.createTextNode(value.slice(last).replace(/\uFF08/g, '(').replace(/\uFF09/g, ')')));
    text.replaceWith(...parts);
  }
}

/** The label's lines: the nodes between `<br>`s, or the line spans of a leaf label. */
function splitLines(label: Element): Element[] {
  const doc = label.ownerDocument;
  const spans = Array.from(label.children).filter((child) => child.tagName.toLowerCase() === 'span' && !child.hasAttribute('data-index'));
  let groups: Node[][];
  if (spans.length > 0 && !label.querySelector('br')) {
    groups = spans.map((span) => [span]);
  } else {
    groups = [[]];
    for (const child of Array.from(label.childNodes)) {
      if (child.nodeName.toLowerCase() === 'br') groups.push([]);
      else groups[groups.length - 1].push(child);
    }
  }
  label.textContent = '';
  return groups
    .filter((group) => group.some((node) => (node.textContent ?? '').trim() !== ''))
    .map((group) => {
      const line = doc.createElement('div');
      line.append(...group);
      label.appendChild(line);
      return line;
    });
}

const isLeafId = (id: string, leaves: Set<string>) => leaves.has(id) || id.split('-').some((part) => leaves.has(part));

export function reworkLabels(svg: Element, leaves: Set<string>, onNodeClick?: (marker: string) => void): void {
  for (const node of Array.from(svg.querySelectorAll('g.node'))) {
    const object = node.querySelector('foreignObject');
    const outer = object?.querySelector('div');
    if (!object || !outer) continue;
    const label = (outer.querySelector('div') ?? outer) as HTMLElement;
    outer.style.textAlign = 'left';
    outer.style.whiteSpace = 'normal';
    const leaf = isLeafId(node.id ?? '', leaves);
    if (leaf) {
      outer.style.fontSize = '13px';
      outer.style.cursor = 'pointer';
      outer.style.color = '#0079FF';
    }
    markCitations(label);
    const lines = splitLines(label);
    for (const line of lines) {
      if (!/el al\./i.test(line.textContent ?? '')) continue;
      const marker = line.querySelector('span[data-index]');
      const index = marker?.getAttribute('data-index');
      for (const span of Array.from(line.querySelectorAll('span[data-index]'))) span.remove();
      if (index) {
        line.setAttribute('data-refer-id', index);
        line.addEventListener('click', () => onNodeClick?.(`[${index}]`));
      }
    }
    if (leaf && lines.length > 0) {
      const list = label.ownerDocument.createElement('ul');
      list.style.margin = '0';
      list.style.paddingLeft = '16px';
      for (const line of lines) {
        const item = label.ownerDocument.createElement('li');
        for (const attr of Array.from(line.attributes)) item.setAttribute(attr.name, attr.value);
        item.append(...Array.from(line.childNodes));
        const refer = line.getAttribute('data-refer-id');
        if (refer) item.addEventListener('click', () => onNodeClick?.(`[${refer}]`));
        list.appendChild(item);
      }
      label.textContent = '';
      label.appendChild(list);
      growBox(node, object, label);
    }
  }
}

/** A leaf's box grows to its list: height max(label + 8, 28), kept centred. */
function growBox(node: Element, object: Element, label: HTMLElement): void {
  const labelHeight = label.getBoundingClientRect?.().height || label.scrollHeight || 0;
  const height = Math.max(labelHeight + 8, 28);
  const oldHeight = Number.parseFloat(object.getAttribute('height') ?? '0') || 0;
  if (height <= oldHeight) return;
  const grow = (element: Element) => {
    const y = Number.parseFloat(element.getAttribute('y') ?? '0') || 0;
    const h = Number.parseFloat(element.getAttribute('height') ?? '0') || 0;
    element.setAttribute('y', String(y - (height - h) / 2));
    element.setAttribute('height', String(height));
  };
  grow(object);
  for (const rect of Array.from(node.querySelectorAll('rect'))) grow(rect);
}
