import { describe, expect, it } from 'vitest';

import { jsonToMermaid, mermaidLevels, plainUnparsableMath, replaceMd, simplifiedMermaidJson } from './diagram';
import { loadMathCheck } from './mermaidLoader';

describe('jsonToMermaid', () => {
  it('maps ids, edges, classes and clicks', () => {
    const text = jsonToMermaid({ id: 'root', title: 'Root', children: [{ id: 7, title: 'Leaf', children: [] }] });
    const lines = text.split('\n');
    expect(lines[0]).toBe("%%{init: {'flowchart': {'nodeSpacing': 8, 'rankSpacing': 16}}}%%");
    expect(lines[1]).toBe('flowchart LR');
    expect(lines).toContain('    root --> n7');
    expect(lines).toContain('    class root level0;');
    expect(lines).toContain('    class n7 last;');
    expect(lines).toContain('    click root mermaidNodeClick "Root"');
    expect(lines).toContain('    click n7 mermaidNodeClick "Leaf"');
  });

  it.each([
    ['missing and hostile ids take counter ids', [{ title: 'a' }, { id: 'bad id"]', title: 'b' }], ['n0', 'n1', 'n2']],
    ['equal source ids share one id', [{ id: 'x', title: 'a', children: [{ id: 'y' }] }, { id: 'y', title: 'b' }], ['n0', 'x', 'y']],
    ['a taken id moves on (the root holds n0)', [{ id: 'n0', title: 'a' }, { title: 'b' }], ['n0', 'n1', 'n2']],
  ])('%s', (_label, children, ids) => {
    const text = jsonToMermaid({ title: 'r', children: children as never });
    const declared = [...new Set(text.split('\n').filter((l) => /^ {4}\w+\["/.test(l)).map((l) => l.trim().split('[')[0]))];
    expect(declared.sort()).toEqual([...new Set(ids)].sort());
  });

  it('escapes markup, quotes and mermaid delimiters in labels', () => {
    const text = jsonToMermaid({ title: '<img src=x onerror=alert(1)> "a" | {b} & c\nd', children: [] });
    expect(text).toContain('&lt;img src=x onerror=alert(1)&gt;');
    expect(text).toContain("'a' ｜ ｛b｝ &amp; c");
    expect(text).not.toMatch(/<img/);
    expect(text).toContain('click n0 mermaidNodeClick "&lt;img src=x onerror=alert(1)&gt; \'a\' ｜ ｛b｝ &amp; c d"');
  });

  it.each([
    ['ten CJK characters', '一二三四五六七八九十', '12ch'],
    ['a short title', 'ab', '6ch'],
    ['a long title', 'x'.repeat(80), '24ch'],
  ])('inner labels at a depth are as wide as the widest title: %s', (_label, title, width) => {
    const text = jsonToMermaid({ title: 'r', children: [{ title, children: [{ title: 'leaf' }] }] });
    expect(text).toContain(`width:${width};`);
  });

  it('writes leaf lines as spans', () => {
    const text = jsonToMermaid({ title: 'r', children: [{ title: '[3]\n\n[5]' }] });
    expect(text).toContain(
      "<div style='display:flex;flex-wrap:wrap;gap:10px 10px;align-items:center;width:220px;'><span style='flex:0 1 auto;white-space:nowrap;'>[3]</span><span style='flex:0 1 auto;white-space:nowrap;'>[5]</span></div>",
    );
  });
});

describe('inner labels', () => {
  it('break between words, never inside one that fits', () => {
    const text = jsonToMermaid({ title: 'Graph networks', children: [{ title: 'Spectral methods', children: [{ title: 'x' }] }] });
    expect(text).toContain('overflow-wrap:anywhere');
    expect(text).not.toContain('break-all');
  });
});

describe('simplifiedMermaidJson', () => {
  it('folds sibling leaves into one leaf listing the papers by their markers', () => {
    const papers = [{ id: '[3]' }, { id: '（5）' }];
    const tree = {
      title: 'r',
      children: [
        { title: 'group', children: [{ title: 'Smith el al. [3]' }, { title: 'Lee （5） 2020' }, { title: 'no paper' }] },
        { title: 'lonely' },
      ],
    };
    const out = simplifiedMermaidJson(tree, papers)!;
    expect(out.children).toEqual([
      { title: 'group', children: [{ title: '[3]\n[5]\nno paper', children: [] }] },
      { title: 'lonely', children: [] },
    ]);
  });
});

describe('mermaidLevels', () => {
  it('reads levels and leaves from edges, and survives cycles', () => {
    const { levels, leaves } = mermaidLevels('flowchart LR\n    a --> b\n    b --> c\n    a --> c');
    expect(Object.fromEntries(levels)).toEqual({ a: 0, b: 1, c: 2 });
    expect([...leaves]).toEqual(['c']);
    expect(mermaidLevels('    a --> b\n    b --> a').levels.get('a')).toBeDefined();
  });
});

describe('replaceMd', () => {
  const span = (n: string) => `<span style="color: #0079FF; cursor: pointer;">[${n}]</span>`;
  it.each([
    ['full-width parentheses', 'see （１２）', `see ${span('１２')}`],
    ['ASCII parentheses with spaces', 'see ( 3 )', `see ${span('3')}`],
    ['square brackets', '[4][5]', `${span('4')}${span('5')}`],
    ['entities', '&#40;6&#41; &lpar;7&rpar;', `${span('6')} ${span('7')}`],
    ['not a marker', '(a) [b]', '(a) [b]'],
  ])('%s', (_label, html, out) => {
    expect(replaceMd(html)).toBe(out);
  });
});

describe('formulas the math library cannot read', () => {
  // Titles as the flowchart holds them (escaped: braces full-width, markup as entities).
  it.each([
    ['a readable formula stays math', 'Energy $$\\alpha + \\beta$$', 'Energy $$\\alpha + \\beta$$'],
    ['an unreadable one becomes text', '$$\\frac｛$$', '$\u2060$\\frac｛$\u2060$'],
    ['a link command whose address does not parse', "$$\\href｛javascript:top.__xss('k')｝｛K｝$$", "$\u2060$\\href｛javascript:top.__xss('k')｝｛K｝$\u2060$"],
    ['beside a readable one', '$$x^2$$ and $$\\htmlData｛a=b｝｛x｝$$', '$$x^2$$ and $\u2060$\\htmlData｛a=b｝｛x｝$\u2060$'],
    ['a lone "$$" (no pair) cannot pair with a later line', 'Saving $$ on GPUs<br/>$$x$$', 'Saving $\u2060$ on GPUs<br/>$$x$$'],
    ['a markup character the escaping turned into an entity', '$$a &lt; b$$', '$\u2060$a &lt; b$\u2060$'],
    ['no formula at all', 'Spectral methods', 'Spectral methods'],
  ])('%s', async (_label, title, shown) => {
    const parses = await loadMathCheck();
    expect(plainUnparsableMath(title, parses)).toBe(shown);
  });

  it('the flowchart text keeps every node when one title cannot be read', async () => {
    const parses = await loadMathCheck();
    const text = jsonToMermaid({ title: 'Root', children: [{ title: '$$\\frac{$$' }, { title: '$$x^2$$' }] }, parses);
    expect(text).toContain('$\u2060$\\frac｛$\u2060$');
    expect(text).toContain('$$x^2$$');
    expect(text.match(/^ {4}\w+\["/gm)).toHaveLength(3);
    const labels = text.split('\n').filter((line) => /^ {4}\w+\["/.test(line));
    expect(labels.join('\n').match(/\$\$(.*?)\$\$/g)).toEqual(['$$x^2$$']);
  });
});
