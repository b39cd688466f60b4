import { expect, it } from 'vitest';

import { checkIsAppChat, checkIsScholarQA } from './appPaths';

it('path checks', () => {
  expect(checkIsAppChat('/app/chat/1')).toBe(true);
  expect(checkIsScholarQA('/app/search')).toBe(false);
  expect(checkIsScholarQA('/app/scholar-qa/x')).toBe(true);
});
