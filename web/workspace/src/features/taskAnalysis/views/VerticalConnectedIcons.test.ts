import { describe, expect, it } from 'vitest';

import { layoutIcons } from './VerticalConnectedIcons';

describe('layoutIcons', () => {
  it('orders visible anchors by top and joins them only where there is room', () => {
    const { icons, segments } = layoutIcons([
      { key: 'b', status: 'loading', top: 100 },
      { key: 'a', status: 'done', top: 0 },
      { key: 'hidden', status: 'done', top: 50, visible: false },
      { key: 'missing', status: 'done', top: null },
      { key: 'c', status: 'pending', top: 110 },
    ]);
    expect(icons.map((i) => [i.key, i.top])).toEqual([
      ['a', 3],
      ['b', 103],
      ['c', 113],
    ]);
    // a→b: from 3 + 16 + 4 to 103 - 4; b→c has no room (113 - 4 < 103 + 20).
    expect(segments).toEqual([{ top: 23, height: 76, loading: true }]);
  });
});
