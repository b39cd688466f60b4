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

/**
 * The step at which an upload stopped, so the user is told in plain words what did not happen; the
 * request's own error (which may name internal addresses) stays in its `cause`, for the log.
 *   prepare: no service item could be made for an imported item's file
 *   read: the file's bytes could not be read
 *   credential: the service gave no permission to store the file
 *   send: the file did not reach the file store
 *   record: the service did not record the stored file
 */
export type UploadStep = 'prepare' | 'read' | 'credential' | 'send' | 'record';

export class UploadFailure extends Error {
  constructor(
    readonly step: UploadStep,
    cause: unknown,
  ) {
    super(`upload failed at ${step}`, { cause });
    this.name = 'UploadFailure';
  }
}

/** Runs one step of an upload; its failure becomes an `UploadFailure` of that step. */
async function step<T>(name: UploadStep, run: () => Promise<T>): Promise<T> {
  try {
    return await run();
  } catch (error) {
    throw new UploadFailure(name, error);
  }
}

/** Why a file is not taken into the queue: not a PDF, or too large; null when it is fine. */
export function refusalOf(file: File): 'type' | 'size' | null {
  if (!file.name.toLowerCase().endsWith('.pdf')) return 'type';
  if (file.size > MAX_FILE_SIZE) return 'size';
  return null;
}

const PDF_SIGNATURE = '%PDF-';

/**
 * Whether the file's bytes begin as a PDF's do. The picker filters by name only, so a text file
 * named ".pdf" gets this far; it is refused before anything is sent. A file that cannot be read
 * here is left to the upload, whose read step says so.
 */
export async function beginsAsPdf(file: Blob): Promise<boolean> {
  let head: ArrayBuffer;
  try {
    head = await file.slice(0, PDF_SIGNATURE.length).arrayBuffer();
  } catch {
    return true;
  }
  return String.fromCharCode(...new Uint8Array(head)) === PDF_SIGNATURE;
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
  const parent = await step('prepare', () =>
    ensureServerParentForUpload({
      accountId: accountId ?? '',
      currentLibraryId: libraryId,
      dispatch,
      parentItemId: parentItemId ? { parent_item_id: parentItemId } : undefined,
    }),
  );
  const parentId = parent?.parent_item_id ?? undefined;
  const hash = await step('read', () => hashFile(file));
  const credential = (await step('credential', () =>
    collectionService.getOssConfig({
      file_name: file.name,
      file_size: file.size,
      file_hash: hash,
      ...(parentId ? { parent_item_id: parentId } : {}),
      ...(libraryId ? { collection_id: libraryId } : {}),
    }),
  )) as OssCredential;
  const key = credential.object_key ?? `${hash}.pdf`;
  await step('send', () => putObject(credential, key, file, (fraction) => onProgress?.(Math.round(fraction * 100))));
  return step('record', () =>
    collectionService.createAttachment({
      file_name: file.name,
      file_size: file.size,
      file_hash: hash,
      oss_key: key,
      ...(parentId ? { parent_item_id: parentId } : {}),
      ...(libraryId ? { collection_id: libraryId } : {}),
    }),
  );
}
