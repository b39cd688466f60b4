// The library header's Zotero import: its menu entry and the flow behind it.
import type { Dispatch, ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import { isDesktopRuntime } from '@tessarka/common/desktop';
import {
  collectionActions,
  type CollectionNode,
  collectionSelectors,
  getLocalBootstrapStatus,
  importZoteroSqlite,
  loadLibraryScope,
  tableQueryLoad,
  type LocalBootstrapStatus,
  localDbSelectors,
  type LocalDbState,
  ROOT_LIBRARY_SCOPE,
  type ZoteroImportResult,
} from '../../entities/localLibrary';
import type { Failure } from '../../lib/failure';
import i18n from '../../i18n';

type AppDispatch = ThunkDispatch<unknown, unknown, UnknownAction> & Dispatch;

export const ZOTERO_IMPORT_MESSAGE_KEY = 'zotero-import';

export const zoteroImportLabel = (language: string | undefined) =>
  i18n.getFixedT((language ?? '').startsWith('zh') ? 'zh' : 'en')('library.importZotero');

/** The import entry of the attachment menu, when the desktop found Zotero usable. */
export function zoteroImportMenuItem(language: string | undefined, showImportZotero: boolean) {
  if (!isDesktopRuntime() || !showImportZotero) return null;
  const label = zoteroImportLabel(language);
  return { key: 'importZotero', label, title: label };
}

export function zoteroImportTarget(libraryId: string | null | undefined, collections: CollectionNode[]) {
  const named = libraryId ? collections.find((collection) => collection.id === libraryId) : undefined;
  return {
    targetLibraryId: libraryId || ROOT_LIBRARY_SCOPE,
    targetLibraryName: named?.name ? named.name : 'My Library',
  };
}

export function zoteroImportResultText({ importedCount, failedCount, skippedCount }: ZoteroImportResult): string {
  let text = failedCount
    ? i18n.t('library.zoteroImport.importedWithFailures', { imported: importedCount, failed: failedCount })
    : i18n.t('library.zoteroImport.imported', { imported: importedCount });
  if (skippedCount) text += i18n.t('library.zoteroImport.skipped', { skipped: skippedCount });
  return text;
}

/**
 * Resolves once the current state of the page has been painted. The import command holds the
 * program's event loop until it returns, so a message shown just before it must reach the screen
 * first, or the user sees nothing while it runs. Hidden pages paint nothing: they go on at once.
 */
export function afterNextPaint(): Promise<void> {
  if (typeof requestAnimationFrame !== 'function' || document.visibilityState === 'hidden') return Promise.resolve();
  return new Promise((resolve) => {
    const done = () => {
      document.removeEventListener('visibilitychange', done);
      resolve();
    };
    // The frame callback runs before the paint; the task queued from it runs after it.
    requestAnimationFrame(() => setTimeout(done, 0));
    // A page hidden meanwhile paints no frame: it is not waited for.
    document.addEventListener('visibilitychange', done);
  });
}

/**
 * The native import's own answers for failures the user can act on, each with the text key that
 * says it in the window's language. The command answers these in Chinese, word for word the Chinese
 * texts of the keys, so the Chinese locale holds them; its one English answer is given here.
 */
const ZOTERO_NATIVE_CHINESE_KEYS = ['library.zoteroImport.databaseLocked', 'library.zoteroImport.databaseNotFound'] as const;
const ZOTERO_NATIVE_ENGLISH: Readonly<Record<string, string>> = {
  'account database is not initialized': 'library.zoteroImport.accountDatabaseMissing',
};

/** The text key of a known answer of the native import, if it is one (the Chinese texts load first). */
export async function zoteroNativeTextKey(answer: string): Promise<string | undefined> {
  await i18n.loadLanguages('zh');
  const chinese = i18n.getFixedT('zh');
  return ZOTERO_NATIVE_CHINESE_KEYS.find((key) => chinese(key) === answer) ?? ZOTERO_NATIVE_ENGLISH[answer];
}

/**
 * What a failed import says: a known answer of the command in the window's language, any other
 * text of the command as it came, else the code's text ("Zotero import failed").
 */
export async function zoteroFailureText(failed: Failure | undefined): Promise<string> {
  const answer = failed?.message;
  if (answer) {
    const key = await zoteroNativeTextKey(answer);
    return key ? i18n.t(key) : answer;
  }
  return failed ? i18n.t(`failures.${failed.code}`) : i18n.t('library.zoteroImport.failed');
}

export interface ImportMessages {
  loading: (options: { content: string; key: string; duration: number }) => unknown;
  success: (options: { content: string; key: string }) => unknown;
  error: (options: { content: string; key?: string }) => unknown;
}

export async function runZoteroImport({
  accountId,
  libraryId,
  collections,
  dispatch,
  getState,
  message,
}: {
  accountId: string | null | undefined;
  libraryId?: string | null;
  collections: CollectionNode[];
  dispatch: AppDispatch;
  getState: () => unknown;
  message: ImportMessages;
}): Promise<void> {
  if (!accountId) {
    console.error('[zotero-import] missing account id before import');
    message.error({ content: i18n.t('library.zoteroImport.accountNotReady') });
    return;
  }
  const { targetLibraryId, targetLibraryName } = zoteroImportTarget(libraryId, collections);
  message.loading({ content: i18n.t('library.zoteroImport.importing'), key: ZOTERO_IMPORT_MESSAGE_KEY, duration: 0 });
  await afterNextPaint();
  const result = await dispatch(importZoteroSqlite({ accountId, targetLibraryId, targetLibraryName }));
  if (importZoteroSqlite.fulfilled.match(result) && result.payload) {
    message.success({ content: zoteroImportResultText(result.payload), key: ZOTERO_IMPORT_MESSAGE_KEY });
    const status = await dispatch(getLocalBootstrapStatus(accountId));
    const fresh = getLocalBootstrapStatus.fulfilled.match(status) ? (status.payload as LocalBootstrapStatus | null) : null;
    const known = localDbSelectors.getBootstrapStatusForAccount(getState() as { localDb: LocalDbState }, accountId);
    const initialSyncCompleted = !!(fresh ?? known)?.initialSyncCompleted;
    void dispatch(
      loadLibraryScope({
        accountId,
        libraryId: libraryId || undefined,
        // The table's view stays as the user chose it.
        ...tableQueryLoad(collectionSelectors.getTableQuery(getState() as Parameters<typeof collectionSelectors.getTableQuery>[0])),
        localFirst: true,
        localOnly: true,
        initialSyncCompleted,
        onUnauthorized: () => dispatch(collectionActions.setRefresh(false)),
      }),
    );
    return;
  }
  const failed = importZoteroSqlite.rejected.match(result) ? result.payload : undefined;
  const content = await zoteroFailureText(failed);
  console.error('[zotero-import] failed', { accountId, targetLibraryId, targetLibraryName, result });
  message.error({ content, key: ZOTERO_IMPORT_MESSAGE_KEY });
}
