// The site and the account pages take workspace code only through this package's entries, and this
// package's own modules (all but the entries in src/workspace/, which hand the workspace's pieces
// on) take nothing from the workspace.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve } from 'node:path';

import { describe, expect, it } from 'vitest';

import manifest from '../package.json';

const web = resolve(import.meta.dirname, '../..');
const ENTRIES = new Set(Object.keys(manifest.exports).map((key) => `@tessarka/common${key.slice(1)}`));

interface Source {
  path: string;
  text: string;
}

// Every module name in a text: static imports and exports, dynamic imports, mocks and requires.
const SPECIFIER = /(?:\bfrom\s*|\bimport\s*\(?\s*|\b(?:require|mock|doMock|importActual)\s*\(\s*)['"]([^'"\n]+)['"]/g;

function specifiersOf(text: string): string[] {
  return [...text.matchAll(SPECIFIER)].map((match) => match[1]);
}

/** The imports that leave a package for another one of web/ (`own` lists the package's folders). */
function boundaryProblems(sources: Source[], own: string[], mayReachWorkspace = false): string[] {
  const problems: string[] = [];
  for (const { path, text } of sources) {
    for (const name of specifiersOf(text)) {
      let problem: string | null = null;
      if (name.startsWith('.')) {
        const target = relative(web, resolve(web, dirname(path), name));
        const inWeb = !target.startsWith('../');
        const allowed = own.some((dir) => target === dir || target.startsWith(`${dir}/`)) || (mayReachWorkspace && target.startsWith('workspace/'));
        if (inWeb && !allowed) problem = `reaches ${target}`;
      } else if (name.startsWith('@workspace/') || name.startsWith('@tessarka/workspace')) {
        problem = 'names the workspace';
      } else if (name.startsWith('@tessarka/common') && !ENTRIES.has(name)) {
        problem = 'is no entry of @tessarka/common';
      }
      if (problem) problems.push(`${path}: ${name} ${problem}`);
    }
  }
  return problems;
}

function sourcesUnder(...dirs: string[]): Source[] {
  const files: Source[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) {
        if (!['node_modules', '.next', 'out'].includes(name)) walk(path);
      } else if (/\.(ts|tsx|js|mjs|cjs)$/.test(name)) {
        files.push({ path: relative(web, path), text: readFileSync(path, 'utf8') });
      }
    }
  };
  for (const dir of dirs) if (statSync(join(web, dir), { throwIfNoEntry: false })?.isDirectory()) walk(join(web, dir));
  return files;
}

describe('the shared package boundary', () => {
  it.each([
    ['site', ['site/src', 'site/app', 'site/build'], ['site']],
    ['account', ['account/src'], ['account']],
  ])('the %s pages import the workspace only through @tessarka/common', (_, dirs, own) => {
    const sources = sourcesUnder(...dirs);
    expect(sources.some((source) => source.text.includes('@tessarka/common/'))).toBe(true);
    expect(boundaryProblems(sources, own)).toEqual([]);
  });

  it("the package's own modules take nothing from the workspace", () => {
    // This file's own examples aside.
    const own = sourcesUnder('common/src').filter(
      (source) => !source.path.startsWith('common/src/workspace/') && !source.path.endsWith('/packageBoundary.test.ts'),
    );
    expect(boundaryProblems(own, ['common'])).toEqual([]);
  });

  it('every entry names a module of the package, and the entries of src/workspace/ only the workspace', () => {
    for (const target of Object.values(manifest.exports)) expect(statSync(join(web, 'common', target)).isFile()).toBe(true);
    expect(boundaryProblems(sourcesUnder('common/src/workspace'), ['common'], true)).toEqual([]);
  });

  it.each([
    ['an alias into the workspace', `import { x } from '@workspace/store/hooks';`, 'names the workspace'],
    ['a path into the workspace', `import { x } from '../../workspace/src/api';`, 'reaches workspace/src/api'],
    ['a lazy path into the workspace', `const m = await import('../../workspace/src/i18n');`, 'reaches workspace/src/i18n'],
    ['a mocked workspace module', `vi.mock('../../workspace/src/boot', () => ({}));`, 'reaches workspace/src/boot'],
    ['a module of the package that is no entry', `export { y } from '@tessarka/common/src/storage/cookies';`, 'is no entry of @tessarka/common'],
  ])('finds %s', (_, text, problem) => {
    const [found] = boundaryProblems([{ path: 'site/src/page.ts', text }], ['site']);
    expect(found?.endsWith(problem)).toBe(true);
  });
});
