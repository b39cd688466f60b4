// The library's upload queue: files go up one after another; each shows its progress, and a
// finished one says it was added and tells the library screens (after a short pause) to reload. A
// file that was not added stays in the queue, saying so, until the user retries it or closes the
// panel: nothing the user chose goes missing without a word. A file that is not a PDF (by its name,
// or by its first bytes) is refused with its name before anything is sent.
import { App as AntApp } from 'antd';
import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../lib/eventBus';
import { claimFailure } from '../../lib/failure';
import { useAppDispatch } from '../../store/hooks';
import { useAccountId } from '../../entities/user';
import { beginsAsPdf, refusalOf, uploadLibraryFile, UploadFailure, type PutObject, type UploadStep } from './uploadFile';

export interface QueuedUpload {
  uid: string;
  name: string;
  percent: number;
  status: 'waiting' | 'uploading' | 'done' | 'error';
  /** For a file that was not added: the step it stopped at. */
  failedAt?: UploadStep;
}

export interface UploadOptions {
  libraryId?: string | null;
  parentItemId?: string | null;
  onStart?: (file: File) => void;
  onSuccess?: (file: File) => void;
}

interface UploadContextValue {
  uploads: QueuedUpload[];
  /** Whether the uploads panel is shown (the user may close it). */
  panelOpen: boolean;
  addFiles: (files: File[], options?: UploadOptions) => void;
  retry: (uid: string) => void;
  /** Closes the panel: the files that were not added leave the queue; uploads under way go on. */
  closePanel: () => void;
}

const UploadContext = createContext<UploadContextValue>({
  uploads: [],
  panelOpen: false,
  addFiles: () => undefined,
  retry: () => undefined,
  closePanel: () => undefined,
});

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
  const [panelOpen, setPanelOpen] = useState(false);
  const chain = useRef<Promise<void>>(Promise.resolve());
  // The chosen files are looked at in the order they were chosen, and queued in that order.
  const intake = useRef<Promise<void>>(Promise.resolve());
  // What each queued file needs for another try.
  const requests = useRef(new Map<string, { file: File; options: UploadOptions }>());
  const account = useRef(accountId);
  account.current = accountId;

  const update = useCallback(
    (uid: string, change: Partial<QueuedUpload>) =>
      setUploads((list) => list.map((entry) => (entry.uid === uid ? { ...entry, ...change } : entry))),
    [],
  );

  const enqueue = useCallback(
    (uid: string) => {
      chain.current = chain.current.then(async () => {
        const request = requests.current.get(uid);
        if (!request) return;
        const { file, options } = request;
        update(uid, { status: 'uploading', percent: 0, failedAt: undefined });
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
          // A finished file leaves the queue.
          requests.current.delete(uid);
          setUploads((list) => list.filter((entry) => entry.uid !== uid));
          options.onSuccess?.(file);
          void message.success(t('upload.added', { name: file.name }));
          // The library hears the new attachment's id.
          const attachmentId = (created as { id?: unknown } | null)?.id ?? null;
          setTimeout(() => getGlobalEventBus().emit(EVENT_BUS_KEY.uploadAttachmentSuccess, attachmentId), UPLOAD_SUCCESS_DELAY_MS);
        } catch (error) {
          // The user reads the step in plain words on the shelf, which takes the place of the
          // window's network notice; the request's own error goes to the log.
          claimFailure(error);
          const failedAt = error instanceof UploadFailure ? error.step : 'send';
          console.error('[upload] not added', file.name, failedAt, error instanceof UploadFailure ? error.cause : error);
          update(uid, { status: 'error', failedAt });
          setPanelOpen(true);
        }
      });
    },
    [dispatch, message, putObject, t, update],
  );

  const addFiles = useCallback(
    (files: File[], options: UploadOptions = {}) => {
      intake.current = intake.current.then(async () => {
        for (const file of files) {
          const refusal = refusalOf(file) ?? ((await beginsAsPdf(file)) ? null : 'type');
          if (refusal) {
            void message.warning(t(refusal === 'type' ? 'upload.onlyPdf' : 'upload.tooLarge', { name: file.name }));
            continue;
          }
          nextUid += 1;
          const uid = `upload-${nextUid}`;
          requests.current.set(uid, { file, options });
          setUploads((list) => [...list, { uid, name: file.name, percent: 0, status: 'waiting' }]);
          setPanelOpen(true);
          enqueue(uid);
        }
      });
      // A fault here must not stop the files chosen later from being taken.
      intake.current = intake.current.catch((error: unknown) => console.error('[upload] not taken', error));
    },
    [enqueue, message, t],
  );

  const retry = useCallback(
    (uid: string) => {
      if (!requests.current.has(uid)) return;
      update(uid, { status: 'waiting', percent: 0, failedAt: undefined });
      enqueue(uid);
    },
    [enqueue, update],
  );

  const closePanel = useCallback(() => {
    setPanelOpen(false);
    const dropped = new Set(uploads.filter((entry) => entry.status === 'error').map((entry) => entry.uid));
    for (const uid of dropped) requests.current.delete(uid);
    setUploads((list) => list.filter((entry) => !dropped.has(entry.uid)));
  }, [uploads]);

  const value = useMemo(() => ({ uploads, panelOpen, addFiles, retry, closePanel }), [uploads, panelOpen, addFiles, retry, closePanel]);
  return <UploadContext.Provider value={value}>{children}</UploadContext.Provider>;
}
