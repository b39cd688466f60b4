import { describe, expect, it } from 'vitest';

import loader from './importMetaEnvLoader.cjs';
import { parseEnvText, siteSettingsBlock } from './settings.mjs';

describe('the settings block of the site build', () => {
  it('reads .env lines: comments, quotes and trailing comments', () => {
    expect(parseEnvText('# note\nA=1\nB="two words"\nC=x # why\n\nexport D=\nbad line')).toEqual({
      A: '1',
      B: 'two words',
      C: 'x',
      D: '',
    });
  });

  it("carries the workspace's settings under their NEXT_PUBLIC_ names; the environment wins", () => {
    const block = siteSettingsBlock('production', { VITE_REGION: 'cn', NEXT_PUBLIC_BRAND_ID: 'other', HOME: '/root' });
    expect(block).toMatchObject({
      NEXT_PUBLIC_API_BASE_URL: '',
      NEXT_PUBLIC_HTTP_PREFIX: '/api/v1',
      NEXT_PUBLIC_REGION: 'cn',
      NEXT_PUBLIC_BRAND_ID: 'other',
    });
    expect(Object.keys(block).every((name) => name.startsWith('NEXT_PUBLIC_'))).toBe(true);
  });

  it("replaces import.meta.env in the workspace's modules with the block", () => {
    const run = (source: string) => loader.call({ getOptions: () => ({ block: { NEXT_PUBLIC_MODE: 'production' } }) }, source);
    expect(run('const m = import.meta.env.NEXT_PUBLIC_MODE;')).toBe('const m = ({"NEXT_PUBLIC_MODE":"production"}).NEXT_PUBLIC_MODE;');
    expect(run('const untouched = 1;')).toBe('const untouched = 1;');
  });
});
