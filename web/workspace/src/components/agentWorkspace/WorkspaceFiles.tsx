// The file panel pieces both agent workspaces use: loading a file listing (with the session
// refreshed when it has run out) and the upload button with the panel's texts.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { withSessionRefresh } from '../../entities/user';
import { useAppDispatch } from '../../store/hooks';
import { FileUploadButton } from '../FileUploadButton';

/**
 * Loads the listing of `key` (the workflow) when the panel opens, when the key changes and on each
 * `load()`: `take` gets each answer. A failed load is logged under `what` and sets `failed`; what
 * the panel shows already stays.
 */
export function useWorkspaceFiles(
  key: string,
  fetch: (key: string) => Promise<unknown>,
  take: (answer: unknown) => void,
  what: string,
) {
  const dispatch = useAppDispatch();
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const calls = useRef({ fetch, take });
  calls.current = { fetch, take };

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const answer = await withSessionRefresh(dispatch, () => calls.current.fetch(key));
      setFailed(false);
      calls.current.take(answer);
    } catch (error) {
      console.error(`loading ${what} failed`, error);
      setFailed(true);
    } finally {
      setLoading(false);
    }
  }, [key, dispatch, what]);

  useEffect(() => {
    void load();
  }, [load]);

  return { loading, failed, load };
}

export interface WorkspaceFileUploadProps {
  /** The i18n key prefix of the panel: its `upload`, `uploading`, `uploadSuccess`, `uploadFailed`. */
  texts: string;
  inputTestId: string;
  upload: (file: File) => Promise<unknown>;
  onUploaded: () => Promise<unknown> | void;
}

export function WorkspaceFileUpload({ texts, inputTestId, upload, onUploaded }: WorkspaceFileUploadProps) {
  const { t } = useTranslation();
  return (
    <FileUploadButton
      label={t(`${texts}.upload`)}
      busyLabel={t(`${texts}.uploading`)}
      successText={t(`${texts}.uploadSuccess`)}
      failureText={t(`${texts}.uploadFailed`)}
      inputTestId={inputTestId}
      upload={upload}
      onUploaded={onUploaded}
    />
  );
}
