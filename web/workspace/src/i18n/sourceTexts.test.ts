// Texts reach the screen through the locale files: no other source file of the page packages
// holds a Chinese, Japanese or Korean character, comments included. Tests are aside (they check
// what a window shows), and so are the recorded service answers, which live outside web/.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { expect, test } from 'vitest';

const WEB = path.resolve(__dirname, '../../..');
const PACKAGES = ['workspace', 'site', 'account', 'shell', 'common'];
const SOURCE = /\.(?:[cm]?[jt]sx?|html|css)$/;
const TEST = /\.test\.[cm]?[jt]sx?$/;
const OUTPUT_FOLDERS = new Set(['node_modules', 'build', 'dist', 'out', 'coverage']);
const CJK = /[\u3000-\u303F\u3040-\u30FF\u3400-\u4DBF\u4E00-\u9FFF\uAC00-\uD7AF\uFF00-\uFFEF]/;

/** A locale file: anything in a `locales` folder, a `locales.js`, and the site's one file of texts. */
const isLocaleFile = (file: string) => /(?:^|\/)locales(?:\/|\.[jt]s$)/.test(file) || file === 'site/src/i18n/texts.ts';

function sourceFiles(folder: string): string[] {
  return readdirSync(path.join(WEB, folder), { withFileTypes: true }).flatMap((entry) => {
    const file = `${folder}/${entry.name}`;
    if (entry.isDirectory()) return entry.name.startsWith('.') || OUTPUT_FOLDERS.has(entry.name) ? [] : sourceFiles(file);
    return SOURCE.test(entry.name) && !TEST.test(entry.name) && !isLocaleFile(file) ? [file] : [];
  });
}

function cjkLines(file: string): string[] {
  return readFileSync(path.join(WEB, file), 'utf8')
    .split('\n')
    .flatMap((line, index) => (CJK.test(line) ? [`${file}:${index + 1}: ${line.trim()}`] : []));
}

test('no source file outside the locale files holds a CJK character', () => {
  const files = PACKAGES.flatMap(sourceFiles);
  expect(files).toContain('workspace/src/main.tsx');
  expect(files).toContain('shell/pages/tabs.js');
  expect(files.flatMap(cjkLines)).toEqual([]);
});

test('the check finds CJK characters and passes over the locale files', () => {
  expect(CJK.test('Failed to load')).toBe(false);
  for (const text of ['加载失败', '「', '１', 'タイトル', '목차']) expect(CJK.test(text)).toBe(true);
  expect(isLocaleFile('workspace/src/i18n/locales/zh/errors.ts')).toBe(true);
  expect(isLocaleFile('shell/pages/locales.js')).toBe(true);
  expect(isLocaleFile('workspace/src/i18n/resources.ts')).toBe(false);
  expect(isLocaleFile('workspace/src/features/locales-picker.ts')).toBe(false);
});
