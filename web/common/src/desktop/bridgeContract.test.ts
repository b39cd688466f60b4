// The pages against the bridge contract the native program prints. The checked-in copy of the
// contract is compared with the program's own output by a native test, so either side drifting
// fails one of the two.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';

import { describe, expect, it } from 'vitest';

import { type BridgeContract, checkBridgeContract, type SourceFile } from './bridgeContract';

const repo = resolve(import.meta.dirname, '../../../..');
const contract = JSON.parse(
  readFileSync(join(repo, 'tests/fixtures/bridge/contract.json'), 'utf8'),
) as BridgeContract;

// The page code of every package that calls into the shell (tests and build output left out).
const PAGE_ROOTS = ['web/common/src', 'web/workspace/src', 'web/account/src', 'web/site/src', 'web/site/app', 'web/shell/pages'];
const SKIPPED_DIRS = new Set(['node_modules', 'dist', 'out', 'build', '.next', 'test']);

function pageSources(): SourceFile[] {
  const files: SourceFile[] = [];
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) {
        if (!SKIPPED_DIRS.has(name)) walk(path);
      } else if (/\.(ts|tsx|js)$/.test(name) && !/\.test\.(ts|tsx|js)$/.test(name) && !name.endsWith('.d.ts')) {
        files.push({ path: relative(repo, path), text: readFileSync(path, 'utf8') });
      }
    }
  };
  for (const root of PAGE_ROOTS) {
    const dir = join(repo, root);
    if (statSync(dir, { throwIfNoEntry: false })?.isDirectory()) walk(dir);
  }
  return files;
}

describe('the bridge contract', () => {
  const pages = pageSources();

  it('is what the pages call, send, expect and declare', () => {
    expect(checkBridgeContract(contract, pages)).toEqual([]);
  });

  it('sees the calls it checks', () => {
    // A scan that found nothing would agree with any contract.
    const problems = checkBridgeContract({ commands: [], records: [] }, pages);
    for (const command of ['open_tab', 'get_local_items', 'upsert_local_items', 'switch_tab', 'check_for_update'])
      expect(problems.some((p) => /^web\/.+:\d+: /.test(p) && p.endsWith(`no command ${command}`))).toBe(true);
  });

  // Small pages, each drifting from the real contract in one way.
  const drifts: [string, string, string][] = [
    [
      'a renamed command',
      `const DESKTOP_COMMANDS = { openTab: 'open_tabs' } as const;`,
      'DESKTOP_COMMANDS.openTab: no command open_tabs',
    ],
    ['an unknown literal command', `invoke('get_tab');`, 'page.ts:1: no command get_tab'],
    ['a renamed argument', `desktopInvoke('open_tab', { href });`, 'page.ts:1: open_tab takes no argument href'],
    [
      'a missing argument',
      `invoke('write_frontend_log', { level });`,
      'page.ts:1: write_frontend_log needs the argument message',
    ],
    [
      'a wrongly typed argument',
      `const DESKTOP_COMMANDS = { getLocalItems: 'get_local_items' } as const;
       interface Args { accountId: string; libraryId: string; page: string; pageSize: number }
       thunk<Args, LocalItemsPage>('t', DESKTOP_COMMANDS.getLocalItems, (a) => a as never);`,
      'page.ts:3: get_local_items argument page is u32, declared string',
    ],
    [
      'a wrong answer type',
      `desktopInvoke<boolean>('open_tab', { url });`,
      'page.ts:1: open_tab answers u32, declared boolean',
    ],
    [
      'a field the record does not have',
      `desktopInvoke<ZoteroAvailability>('probe_zotero_availability');
       interface ZoteroAvailability { isAvailable: boolean; running: boolean; [k: string]: unknown }`,
      'page.ts: ZoteroAvailability has no field running',
    ],
    [
      'a nullable field declared without null',
      `desktopInvoke('probe_zotero_availability');
       interface ZoteroAvailability { resolvedDbPath: string; [k: string]: unknown }`,
      'page.ts: ZoteroAvailability.resolvedDbPath is null|string, declared string',
    ],
    [
      'a closed record that lacks a field',
      `desktopInvoke('get_local_item_detail', { accountId, itemOrFileId });
       interface LocalItemDetail { item: LocalItemRecord; primaryFile: LocalFileRecord | null }
       interface LocalItemRecord { [k: string]: unknown }
       interface LocalFileRecord { [k: string]: unknown }`,
      'page.ts: LocalItemDetail lacks the field primaryFileAbsolutePath',
    ],
  ];

  it.each(drifts)('finds %s', (_, text, problem) => {
    expect(checkBridgeContract(contract, [{ path: 'page.ts', text }])).toContain(problem);
  });
});
