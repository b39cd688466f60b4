import { expect, test } from 'vitest';

import { formatFileSize } from './fileSize';

test.each([
  [undefined, '-'],
  [0, '0 B'],
  [1023, '1023 B'],
  [1024, '1.0 KB'],
  [1536 * 1024, '1.5 MB'],
  [3 * 1024 ** 3, '3.0 GB'],
])('file size %s', (size, text) => expect(formatFileSize(size)).toBe(text));
