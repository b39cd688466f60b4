// A button that picks one file and uploads it: busy (with its own label) until the upload settles,
// then it tells whether the upload went through. The picker is cleared on each pick so the same
// file can be chosen again.
import { Button, message } from 'antd';
import { useRef, useState } from 'react';

import { claimFailure } from '../lib/failure';

export interface FileUploadButtonProps {
  label: string;
  busyLabel: string;
  successText: string;
  failureText: string;
  /** The test id of the hidden file input. */
  inputTestId: string;
  /** Sends the file; a rejection counts as a failed upload. */
  upload: (file: File) => Promise<unknown>;
  /** Runs after a successful upload, while the button is still busy. */
  onUploaded?: () => Promise<unknown> | void;
}

export function FileUploadButton({ label, busyLabel, successText, failureText, inputTestId, upload, onUploaded }: FileUploadButtonProps) {
  const [uploading, setUploading] = useState(false);
  const picker = useRef<HTMLInputElement>(null);

  const send = async (file: File) => {
    setUploading(true);
    try {
      await upload(file);
      void message.success(successText);
      await onUploaded?.();
    } catch (error) {
      // Told here, in place of the window's network notice.
      claimFailure(error);
      void message.error(failureText);
    } finally {
      setUploading(false);
    }
  };

  return (
    <>
      <Button loading={uploading} onClick={() => picker.current?.click()}>
        {uploading ? busyLabel : label}
      </Button>
      <input
        ref={picker}
        type="file"
        hidden
        data-testid={inputTestId}
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) void send(file);
        }}
      />
    </>
  );
}
