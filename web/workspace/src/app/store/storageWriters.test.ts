// Only the persistence module writes browser storage and cookies: no other source file of the
// workspace sets or removes a local- or session-storage key or a cookie, directly or through the
// shared storage helpers. Tests and their helpers are aside (they arrange what a page finds).
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { expect, test } from 'vitest';

const SRC = path.resolve(__dirname, '../..');
const SOURCE = /\.tsx?$/;
const TEST = /\.test\.tsx?$/;
/** Test helpers: the test folders and the helper modules named for tests. */
const TEST_HELPER = /(?:^|\/)(?:test|testing)\/|(?:^|\/)test[A-Z][^/]*$|Test\.tsx?$/;

/**
 * The modules that write: the listener middleware, its named writes and actions, and the gathered
 * scholar sessions, which only the listeners call.
 */
const WRITERS = ['app/store/persistence.ts', 'store/storedKeys.ts', 'features/scholarChat/scholarStorage.ts'];

const WRITES = [
  /\b(?:localStorage|sessionStorage)\s*\.\s*(?:setItem|removeItem|clear)\b/,
  /\b(?:setItem|removeItem)\s*\(/,
  /\bStorageTTL\s*\.\s*(?:set|remove|clear)\b/,
  /\bdocument\s*\.\s*cookie\s*=(?!=)/,
  /\bCookies\s*\.\s*(?:set|remove)\b/,
  /\b(?:set|remove|clear)\w*Cookie\s*\(/,
];

const writes = (line: string) => !/^\s*(?:\/\/|\*|\/\*)/.test(line) && WRITES.some((pattern) => pattern.test(line));

function sourceFiles(folder: string): string[] {
  return readdirSync(path.join(SRC, folder), { withFileTypes: true }).flatMap((entry) => {
    const file = folder ? `${folder}/${entry.name}` : entry.name;
    if (entry.isDirectory()) return sourceFiles(file);
    return SOURCE.test(entry.name) && !TEST.test(entry.name) && !TEST_HELPER.test(file) ? [file] : [];
  });
}

function writingLines(file: string): string[] {
  return readFileSync(path.join(SRC, file), 'utf8')
    .split('\n')
    .flatMap((line, index) => (writes(line) ? [`${file}:${index + 1}: ${line.trim()}`] : []));
}

test('no source file outside the persistence module writes storage or a cookie', () => {
  const files = sourceFiles('');
  expect(files).toEqual(expect.arrayContaining(['main.tsx', ...WRITERS]));
  expect(files.filter((file) => !WRITERS.includes(file)).flatMap(writingLines)).toEqual([]);
  expect(WRITERS.flatMap(writingLines)).not.toEqual([]);
});

test.each([
  ['window.localStorage.setItem(KEY, "1");', true],
  ['sessionStorage.removeItem(key)', true],
  ['storage.setItem(key, dataUrl);', true],
  ['setItem(STORAGE_KEYS.LAST_SEARCH, value);', true],
  ['StorageTTL.set(STORAGE_KEYS.LANG, lang);', true],
  ['StorageTTL.remove(key)', true],
  ['document.cookie = `token=${token}`;', true],
  ['Cookies.set(name, value)', true],
  ['setLangCookie(lang);', true],
  ['clearTokenCookie();', true],
  ['StorageTTL.get(STORAGE_KEYS.LANG)', false],
  ['window.localStorage.getItem(KEY)', false],
  ["if (document.cookie === '') return;", false],
  ['getCookie(name)', false],
  ['// StorageTTL.set is written by the listener', false],
])('the check reads %j as a write: %s', (line, expected) => {
  expect(writes(line)).toBe(expected);
});
