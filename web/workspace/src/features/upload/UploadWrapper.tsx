// A click area that lets the user pick PDF files and queues them for the library.
import { useRef, type ReactNode } from 'react';
import { useParams } from 'react-router-dom';

import { useUploads } from './UploadProvider';

export interface UploadWrapperProps {
  role: string;
  externalLibraryId?: string;
  parentItemId?: string;
  onStart?: (file: File) => void;
  onSuccess?: (file: File) => void;
  children: ReactNode;
}

export function UploadWrapper({ role, externalLibraryId, parentItemId, onStart, onSuccess, children }: UploadWrapperProps) {
  const { libraryId } = useParams();
  const { addFiles } = useUploads();
  const input = useRef<HTMLInputElement>(null);
  return (
    <span data-upload-role={role} onClick={() => input.current?.click()}>
      {children}
      <input
        ref={input}
        type="file"
        accept=".pdf"
        multiple={!parentItemId}
        hidden
        data-testid={`upload-input-${role}`}
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          event.target.value = '';
          addFiles(files, { libraryId: libraryId ?? externalLibraryId, parentItemId, onStart, onSuccess });
        }}
      />
    </span>
  );
}
