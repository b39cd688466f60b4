// One library upload: a service parent for local items, the object-store credentials, the
// object itself, then the attachment record that ties it to its item.
import type { Dispatch, ThunkDispatch, UnknownAction } from '@reduxjs/toolkit';

import { collectionService } from '../../api';
import { getOssRegion } from '@tessarka/common/env';
import { MAX_FILE_SIZE, hashFile } from '../../utils/file';
import { ensureServerParentForUpload } from '../../entities/localLibrary';

type AppDispatch = ThunkDispatch<unknown, unknown, UnknownAction> & Dispatch;

export interface OssCredential {
  access_key_id?: string;
  access_key_secret?: string;
  security_token?: string;
  bucket?: string;
  object_key?: string;
  region?: string;
  endpoint?: string;
  accessKeyId?: string;
  accessKeySecret?: string;
  stsToken?: string;
}

export interface UploadRequest {
  file: File;
  accountId: string | null;
  libraryId?: string | null;
  /** The item the file belongs to, when it is an attachment of an existing item. */
  parentItemId?: string | null;
  onProgress?: (percent: number) => void;
}

/** Why a file is not taken into the queue: not a PDF, or too large; null when it is fine. */
export function refusalOf(file: File): 'type' | 'size' | null {
  if (!file.name.toLowerCase().endsWith('.pdf')) return 'type';
  if (file.size > MAX_FILE_SIZE) return 'size';
  return null;
}

export type PutObject = (
  credential: OssCredential,
  key: string,
  file: File,
  onProgress: (fraction: number) => void,
) => Promise<void>;

/** The object store's own client, loaded on first use. */
export const putWithOss: PutObject = async (credential, key, file, onProgress) => {
  const { default: OSS } = await import('ali-oss');
  const client = new OSS({
    region: credential.region || getOssRegion(),
    accessKeyId: credential.access_key_id ?? credential.accessKeyId ?? '',
    accessKeySecret: credential.access_key_secret ?? credential.accessKeySecret ?? '',
    stsToken: credential.security_token ?? credential.stsToken,
    bucket: credential.bucket,
    ...(credential.endpoint ? { endpoint: credential.endpoint } : {}),
    secure: credential.endpoint ? credential.endpoint.startsWith('https:') : true,
  });
  await client.multipartUpload(key, file, { progress: async (fraction: number) => onProgress(fraction) });
};

export async function uploadLibraryFile(
  { file, accountId, libraryId, parentItemId, onProgress }: UploadRequest,
  dispatch: AppDispatch,
  putObject: PutObject = putWithOss,
): Promise<unknown> {
  const parent = await ensureServerParentForUpload({
    accountId: accountId ?? '',
    currentLibraryId: libraryId,
    dispatch,
    parentItemId: parentItemId ? { parent_item_id: parentItemId } : undefined,
  });
  const parentId = parent?.parent_item_id ?? undefined;
  const hash = await hashFile(file);
  const credential = (await collectionService.getOssConfig({
    file_name: file.name,
    file_size: file.size,
    file_hash: hash,
    ...(parentId ? { parent_item_id: parentId } : {}),
    ...(libraryId ? { collection_id: libraryId } : {}),
  })) as OssCredential;
  const key = credential.object_key ?? `${hash}.pdf`;
  await putObject(credential, key, file, (fraction) => onProgress?.(Math.round(fraction * 100)));
  return collectionService.createAttachment({
    file_name: file.name,
    file_size: file.size,
    file_hash: hash,
    oss_key: key,
    ...(parentId ? { parent_item_id: parentId } : {}),
    ...(libraryId ? { collection_id: libraryId } : {}),
  });
}
