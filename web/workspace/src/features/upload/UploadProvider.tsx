// The library's upload queue: files go up one after another; each shows its progress, and a
// finished one tells the library screens (after a short pause) to reload.
import { App as AntApp } from 'antd';
import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { useAppDispatch } from '../../store/hooks';
import { useAccountId } from '../../entities/user';
import { refusalOf, uploadLibraryFile, type PutObject } from './uploadFile';

export interface QueuedUpload {
  uid: string;
  name: string;
  percent: number;
  status: 'waiting' | 'uploading' | 'done' | 'error';
  error?: string;
}

export interface UploadOptions {
  libraryId?: string | null;
  parentItemId?: string | null;
  onStart?: (file: File) => void;
  onSuccess?: (file: File) => void;
}

interface UploadContextValue {
  uploads: QueuedUpload[];
  addFiles: (files: File[], options?: UploadOptions) => void;
}

const UploadContext = createContext<UploadContextValue>({ uploads: [], addFiles: () => undefined });

export const useUploads = () => useContext(UploadContext);

/** How long after a finished upload the library is told, so the service lists the new file. */
export const UPLOAD_SUCCESS_DELAY_MS = 500;

let nextUid = 0;

export function UploadProvider({ children, putObject }: { children: ReactNode; putObject?: PutObject }) {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const accountId = useAccountId();
  const [uploads, setUploads] = useState<QueuedUpload[]>([]);
  const chain = useRef<Promise<void>>(Promise.resolve());
  const account = useRef(accountId);
  account.current = accountId;

  const update = useCallback(
    (uid: string, change: Partial<QueuedUpload>) =>
      setUploads((list) => list.map((entry) => (entry.uid === uid ? { ...entry, ...change } : entry))),
    [],
  );

  const addFiles = useCallback(
    (files: File[], options: UploadOptions = {}) => {
      for (const file of files) {
        const refusal = refusalOf(file);
        if (refusal) {
          message.warning(t(refusal === 'type' ? 'upload.onlyPdf' : 'upload.tooLarge', { name: file.name }));
          continue;
        }
        nextUid += 1;
        const uid = `upload-${nextUid}`;
        setUploads((list) => [...list, { uid, name: file.name, percent: 0, status: 'waiting' }]);
        chain.current = chain.current.then(async () => {
          update(uid, { status: 'uploading' });
          options.onStart?.(file);
          try {
            const created = await uploadLibraryFile(
              {
                file,
                accountId: account.current,
                libraryId: options.libraryId,
                parentItemId: options.parentItemId,
                onProgress: (percent) => update(uid, { percent }),
              },
              dispatch,
              putObject,
            );
            update(uid, { status: 'done', percent: 100 });
            options.onSuccess?.(file);
            // The library hears the new attachment's id.
            const attachmentId = (created as { id?: unknown } | null)?.id ?? null;
            setTimeout(() => getGlobalEventBus().emit(EVENT_BUS_KEY.uploadAttachmentSuccess, attachmentId), UPLOAD_SUCCESS_DELAY_MS);
          } catch (error) {
            const text = error instanceof Error && error.message ? error.message : t('upload.failed');
            update(uid, { status: 'error', error: text });
            message.error(`${file.name}: ${text}`);
          }
        });
      }
    },
    [dispatch, message, putObject, t, update],
  );

  const value = useMemo(() => ({ uploads, addFiles }), [uploads, addFiles]);
  return <UploadContext.Provider value={value}>{children}</UploadContext.Provider>;
}
