// Uploading the PDF of an item imported into the local store: the upload entry made from the
// managed copy, and the service item created (once per local item and account) to hold it.
import type { Dispatch, ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import { isDesktopRuntime, resolveDesktopAttachmentUrl } from '@tessarka/common/desktop';
import { getLocalItemDetail, upsertLocalItems, ROOT_LIBRARY_SCOPE, type LocalItemDetail } from './localDbSlice';
import { createTopLevelItem, updateItem } from './collectionSlice';
import { buildLocalUpdateItemPayload, isLocalEntityId, mapLocalItemType, type CollectionItem } from './localRecords';

type AppDispatch = ThunkDispatch<unknown, unknown, UnknownAction> & Dispatch;

const TAG = '[LOCAL-UPLOAD-DEBUG]';

export interface UploadEntry {
  uid: string;
  name: string;
  size: number;
  type: string;
  originFileObj: File & { uid: string; lastModifiedDate: Date };
  percent: number;
  status: string;
  parent_item_id?: string;
}

export async function buildLocalImportUploadFile({
  accountId,
  dispatch,
  item,
}: {
  accountId: string;
  dispatch: AppDispatch;
  item: CollectionItem;
}): Promise<UploadEntry> {
  const itemId = String(item.id);
  console.info(`${TAG} buildLocalImportUploadFile:start`, { accountId, itemId, title: item.title, sourceOrigin: item.source_origin });
  const action = await dispatch(getLocalItemDetail({ accountId, itemOrFileId: itemId }));
  const detail = action.payload as LocalItemDetail | null | undefined;
  const fulfilled = getLocalItemDetail.fulfilled.match(action);
  console.info(`${TAG} buildLocalImportUploadFile:getLocalItemDetail`, {
    accountId,
    itemId,
    requestStatus: action.meta.requestStatus,
    hasPayload: !!detail,
    primaryFileAbsolutePath: fulfilled ? detail?.primaryFileAbsolutePath : undefined,
    originalFileName: fulfilled ? detail?.primaryFile?.originalFileName : undefined,
    mimeType: fulfilled ? detail?.primaryFile?.mimeType : undefined,
    fileSize: fulfilled ? detail?.primaryFile?.fileSize : undefined,
    error: fulfilled ? undefined : action.payload,
  });
  if (!fulfilled || !detail) throw new Error('failed to load local item detail');
  const absolutePath = detail.primaryFileAbsolutePath;
  if (!absolutePath) {
    console.error(`${TAG} buildLocalImportUploadFile:missingAbsolutePath`, { accountId, itemId, payload: detail });
    throw new Error('local file path is missing');
  }
  const localUrl = resolveDesktopAttachmentUrl(`file://${absolutePath}`) as string;
  console.info(`${TAG} buildLocalImportUploadFile:resolvedPath`, { itemId, absolutePath, localUrl });
  const response = await fetch(localUrl);
  console.info(`${TAG} buildLocalImportUploadFile:fetchResponse`, { itemId, localUrl, ok: response.ok, status: response.status });
  if (!response.ok) throw new Error(`failed to load local file: ${response.status}`);
  const blob = await response.blob();
  const primary = detail.primaryFile;
  const name = primary?.originalFileName || (item.title ? String(item.title) : '') || 'document.pdf';
  const type = primary?.mimeType || blob.type || 'application/pdf';
  const uid = `local-file-${itemId}-${Date.now()}`;
  const file = new File([blob], name, { type }) as UploadEntry['originFileObj'];
  Object.assign(file, { uid, lastModifiedDate: new Date(file.lastModified) });
  const size = primary?.fileSize || blob.size;
  console.info(`${TAG} buildLocalImportUploadFile:success`, {
    itemId,
    uid,
    fileName: name,
    mimeType: type,
    blobSize: blob.size,
    uploadSize: size,
  });
  return { uid, name, size, type, originFileObj: file, percent: 0, status: 'waiting' };
}

// Both caches are keyed by account and local id: the same Zotero id under two accounts names two
// different items, each with its own service copy.
const ENSURED_SERVER_PARENT_CACHE = new Map<string, string>();
const PENDING_SERVER_PARENT_CACHE = new Map<string, Promise<{ parent_item_id: string }>>();
const cacheKey = (accountId: string, localId: string) => JSON.stringify([accountId, localId]);

/** Forgets every known service parent; for tests only. */
export function resetServerParentCaches() {
  ENSURED_SERVER_PARENT_CACHE.clear();
  PENDING_SERVER_PARENT_CACHE.clear();
}

async function createServerParent(
  accountId: string,
  currentLibraryId: string | null | undefined,
  dispatch: AppDispatch,
  parentItemId: string,
): Promise<{ parent_item_id: string }> {
  console.info(`${TAG} ensureServerParent:start`, { accountId, currentLibraryId, parentItemId });
  const action = await dispatch(getLocalItemDetail({ accountId, itemOrFileId: parentItemId }));
  const detail = action.payload as LocalItemDetail | null | undefined;
  const fulfilled = getLocalItemDetail.fulfilled.match(action);
  console.info(`${TAG} ensureServerParent:getLocalItemDetail`, {
    accountId,
    requestedId: parentItemId,
    requestStatus: action.meta.requestStatus,
    hasPayload: !!detail,
    resolvedItemId: fulfilled ? detail?.item?.id : undefined,
    serverId: fulfilled ? detail?.item?.serverId : undefined,
  });
  if (!fulfilled || !detail) throw new Error('failed to resolve local parent item');
  const { item } = detail;
  const remember = (serverId: string) => {
    ENSURED_SERVER_PARENT_CACHE.set(cacheKey(accountId, item.id), serverId);
    ENSURED_SERVER_PARENT_CACHE.set(cacheKey(accountId, parentItemId), serverId);
  };
  if (item.serverId) {
    remember(item.serverId);
    return { parent_item_id: item.serverId };
  }
  const target = currentLibraryId || item.libraryId;
  if (!target) throw new Error('missing target collection id for server parent creation');
  const collectionId = target === ROOT_LIBRARY_SCOPE ? undefined : target;
  if (!collectionId) {
    console.info(`${TAG} ensureServerParent:rootLibraryScope`, { localItemId: item.id, targetCollectionId: collectionId });
  }
  // The body that fills the new item is made first: stored text that cannot be read stops the
  // upload here, before anything exists on the service.
  let payload: Record<string, unknown>;
  try {
    payload = buildLocalUpdateItemPayload(detail);
  } catch (error) {
    console.error(`${TAG} ensureServerParent:buildPayload:error`, { localItemId: item.id, error: String(error) });
    throw new Error('failed to create remote parent item');
  }
  const created = await dispatch(
    createTopLevelItem({
      item_type: mapLocalItemType(item.itemType),
      ...(item.title ? { title: item.title } : {}),
      ...(collectionId ? { collection_id: collectionId } : {}),
    }),
  );
  const createdItem = created.payload as CollectionItem | undefined;
  const createdOk = createTopLevelItem.fulfilled.match(created) && !!createdItem?.id;
  console.info(`${TAG} ensureServerParent:createTopLevelItem`, {
    localItemId: item.id,
    requestStatus: created.meta.requestStatus,
    createdId: createdOk ? createdItem?.id : undefined,
    rejectedPayload: createTopLevelItem.rejected.match(created) ? created.payload : undefined,
  });
  if (!createdOk || !createdItem?.id) throw new Error('failed to create remote parent item');
  const createdId = String(createdItem.id);

  const updated = await dispatch(updateItem({ id: createdId, ...payload }));
  const updateRejected = updateItem.rejected.match(updated);
  console.info(`${TAG} ensureServerParent:updateItem`, {
    localItemId: item.id,
    createdId,
    requestStatus: updated.meta.requestStatus,
    rejectedPayload: updateRejected ? updated.payload : undefined,
  });
  if (updateRejected) {
    console.error(`${TAG} ensureServerParent:updateItem:error`, { localItemId: item.id, createdId, error: updated.payload });
  }
  remember(createdId);

  const written = await dispatch(
    upsertLocalItems({
      accountId,
      records: [
        {
          ...item,
          serverId: createdId,
          syncStatus: 'synced',
          serverUpdatedAt: (createdItem.updated_at as string | undefined) ?? item.serverUpdatedAt ?? null,
          rawServerJson: JSON.stringify(createdItem),
        },
      ],
    }),
  );
  if (upsertLocalItems.rejected.match(written)) {
    console.error(`${TAG} ensureServerParent:upsertLocalItems:error`, { localItemId: item.id, createdId, error: written.payload });
  } else {
    console.info(`${TAG} ensureServerParent:upsertLocalItems:success`, { localItemId: item.id, createdId });
  }
  return { parent_item_id: createdId };
}

/** The service parent for an upload: a local parent gets (or already has) a service item. */
export async function ensureServerParentForUpload<T extends { parent_item_id?: string | null } | null | undefined>({
  accountId,
  currentLibraryId,
  dispatch,
  parentItemId,
}: {
  accountId: string;
  currentLibraryId?: string | null;
  dispatch: AppDispatch;
  parentItemId: T;
}): Promise<T | { parent_item_id: string }> {
  const localId = parentItemId?.parent_item_id;
  if (!localId || !isLocalEntityId(localId)) return parentItemId;
  if (!isDesktopRuntime() || !accountId) throw new Error('local parent upload requires desktop runtime and account id');
  const key = cacheKey(accountId, localId);
  const known = ENSURED_SERVER_PARENT_CACHE.get(key);
  if (known) return { parent_item_id: known };
  const pending = PENDING_SERVER_PARENT_CACHE.get(key);
  if (pending) return pending;
  const creation = createServerParent(accountId, currentLibraryId, dispatch, localId);
  PENDING_SERVER_PARENT_CACHE.set(key, creation);
  try {
    return await creation;
  } finally {
    PENDING_SERVER_PARENT_CACHE.delete(key);
  }
}
