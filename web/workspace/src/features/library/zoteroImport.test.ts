import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { installFakeBridge, removeDesktopGlobals } from '@tessarka/common/desktop/testing';
import { useServiceFixtures } from '../../test/service';
import { createSignedInStore, installFakeLocalStore, localItem } from '../../test/localStore';
import i18n from '../../i18n';
import { runZoteroImport, zoteroImportMenuItem, zoteroImportResultText, zoteroImportTarget } from './zoteroImport';

const service = useServiceFixtures();

// The Chinese texts load on demand; the menu label of a Chinese page needs them in place.
beforeAll(() => i18n.loadLanguages('zh'));

afterEach(() => {
  removeDesktopGlobals();
  vi.restoreAllMocks();
});

const messages = () => ({ loading: vi.fn(), success: vi.fn(), error: vi.fn() });

describe('the Zotero import controls', () => {
  it.each([
    [12, 0, 0, 'Imported 12 item(s) from Zotero'],
    [12, 2, 3, 'Imported metadata for 12 item(s), 2 file(s) failed, 3 skipped'],
    [0, 0, 0, 'Imported 0 item(s) from Zotero'],
    [4, 0, 1, 'Imported 4 item(s) from Zotero, 1 skipped'],
  ])('%i imported, %i failed, %i skipped', (importedCount, failedCount, skippedCount, text) => {
    expect(zoteroImportResultText({ importedCount, failedCount, skippedCount })).toBe(text);
  });

  const collections = [{ id: 'col-1', name: 'Transformers' }, { id: 'col-2', name: '' }];
  it.each([
    ['the root screen', undefined, '__root__', 'My Library'],
    ['a loaded collection', 'col-1', 'col-1', 'Transformers'],
    ['a collection with an empty name', 'col-2', 'col-2', 'My Library'],
    ['a collection not loaded', 'col-9', 'col-9', 'My Library'],
  ])('%s', (_name, libraryId, targetLibraryId, targetLibraryName) => {
    expect(zoteroImportTarget(libraryId, collections)).toEqual({ targetLibraryId, targetLibraryName });
  });

  it.each([
    ['zh-CN', true, true, '导入 Zotero'],
    ['en', true, true, 'Import Zotero'],
    ['de', true, true, 'Import Zotero'],
    ['en', true, false, null],
    ['en', false, true, null],
  ])('language %s, desktop %s, available %s', (language, desktop, available, label) => {
    if (desktop) installFakeBridge();
    expect(zoteroImportMenuItem(language, available)?.label ?? null).toBe(label);
  });

  it('a successful import shows its counts and reloads the view from the local store only', async () => {
    const local = installFakeLocalStore([localItem('zotero:1:A')]);
    const store = createSignedInStore();
    const importAnswer = { importedCount: 1, failedCount: 0, skippedCount: 0 };
    const original = window.__TESSARKA__!.core!.invoke!;
    window.__TESSARKA__!.core!.invoke = (async (name: string, args?: Record<string, unknown>) => {
      if (name === 'import_zotero_sqlite') return importAnswer;
      if (name === 'get_local_bootstrap_status') return { accountId: 'u1', initialSyncCompleted: true };
      return original(name, args);
    }) as typeof original;
    const message = messages();
    await runZoteroImport({ accountId: 'u1', collections: [], dispatch: store.dispatch, getState: store.getState, message });
    expect(message.loading).toHaveBeenCalledWith({ content: 'Importing from Zotero...', key: 'zotero-import', duration: 0 });
    expect(message.success).toHaveBeenCalledWith({ content: 'Imported 1 item(s) from Zotero', key: 'zotero-import' });
    await vi.waitFor(() => expect(store.getState().collection.dataSource?.items.map((row) => row.id)).toEqual(['zotero:1:A']), { timeout: 15_000 });
    expect(local.calls.map(([name]) => name)).toEqual(['list_local_items']);
    expect(service.requests).toHaveLength(0);
  });

  it('the import starts only after its progress message has been painted', async () => {
    const calls: string[] = [];
    installFakeBridge(async (name) => {
      calls.push(name);
      return name === 'import_zotero_sqlite' ? { importedCount: 0, failedCount: 0, skippedCount: 0 } : null;
    });
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, 'requestAnimationFrame').mockImplementation((callback) => frames.push(callback));
    const store = createSignedInStore();
    const message = messages();
    const running = runZoteroImport({ accountId: 'u1', collections: [], dispatch: store.dispatch, getState: store.getState, message });
    await vi.waitFor(() => expect(frames).toHaveLength(1), { timeout: 15_000 });
    expect(message.loading).toHaveBeenCalledOnce();
    expect(calls).not.toContain('import_zotero_sqlite');
    frames[0](performance.now());
    await running;
    expect(calls[0]).toBe('import_zotero_sqlite');
    expect(message.success).toHaveBeenCalledWith({ content: 'Imported 0 item(s) from Zotero', key: 'zotero-import' });
  });

  it.each([
    ['a command failure', () => { throw 'zotero database not found'; }, 'zotero database not found'],
    ['no result', () => null, 'Import Zotero failed'],
  ])('%s shows its text under the message key', async (_name, answer, text) => {
    installFakeBridge(answer);
    const store = createSignedInStore();
    const message = messages();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await runZoteroImport({ accountId: 'u1', collections: [], dispatch: store.dispatch, getState: store.getState, message });
    expect(message.error).toHaveBeenCalledWith({ content: text, key: 'zotero-import' });
    expect(console.error).toHaveBeenCalledWith('[zotero-import] failed', expect.objectContaining({ targetLibraryId: '__root__' }));
  });

  const LOCKED = 'Zotero 数据库当前被占用，请先完全退出 Zotero 后再重试导入。';
  const NOT_FOUND = '未找到 Zotero 数据库，请确认 Zotero 已安装，或后续使用手动路径导入。';
  it.each([
    ['the database in use', LOCKED, 'en', 'The Zotero database is in use. Quit Zotero completely, then import again.'],
    ['the database in use', LOCKED, 'zh', LOCKED],
    ['no database', NOT_FOUND, 'en', 'No Zotero database was found. Make sure Zotero is installed, or import from a path of your choice later.'],
    ['no database', NOT_FOUND, 'zh', NOT_FOUND],
    ['no account database', 'account database is not initialized', 'en', 'The library on this computer is not ready yet. Sign in again, then import.'],
    ['no account database', 'account database is not initialized', 'zh', '本机的文献库尚未就绪，请重新登录后再导入。'],
    ['an answer not known', 'zotero database not found', 'zh', 'zotero database not found'],
  ])('the command\'s answer for %s (%s), in a window in %s, is told in its language', async (_name, answer, language, text) => {
    await i18n.changeLanguage(language);
    try {
      installFakeBridge(() => {
        throw answer;
      });
      const store = createSignedInStore();
      const message = messages();
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      await runZoteroImport({ accountId: 'u1', collections: [], dispatch: store.dispatch, getState: store.getState, message });
      expect(message.error).toHaveBeenCalledWith({ content: text, key: 'zotero-import' });
    } finally {
      await i18n.changeLanguage('en');
    }
  });

  it('without an account nothing is imported', async () => {
    const { invoke } = installFakeBridge();
    const store = createSignedInStore(null);
    const message = messages();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await runZoteroImport({ accountId: null, collections: [], dispatch: store.dispatch, getState: store.getState, message });
    expect(message.error).toHaveBeenCalledWith({ content: 'Account is not ready' });
    expect(invoke).not.toHaveBeenCalled();
  });
});
