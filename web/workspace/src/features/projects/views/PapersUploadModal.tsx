// "Upload Papers": a drop area inside the library's upload trigger, aimed at the project's Papers
// collection. Starting an upload closes the dialog; the caller reloads when one finishes.
import { Button, Modal } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useUploads } from '../../upload/UploadProvider';
import { UploadWrapper } from '../../upload/UploadWrapper';

export interface PapersUploadModalProps {
  open: boolean;
  collectionId: string;
  onClose: () => void;
  onUploaded: () => void;
}

export function PapersUploadModal({ open, collectionId, onClose, onUploaded }: PapersUploadModalProps) {
  const { t } = useTranslation();
  const { addFiles } = useUploads();
  const [dragging, setDragging] = useState(false);
  const options = { onStart: onClose, onSuccess: onUploaded };

  return (
    <Modal
      open={open}
      width={520}
      title={t('projects.uploadPapers')}
      closeIcon={<span aria-label={t('projects.close')}>✕</span>}
      onCancel={onClose}
      footer={<Button onClick={onClose}>{t('projects.cancel')}</Button>}
    >
      <p>{t('projects.uploadTip')}</p>
      <UploadWrapper role="header-add-file" externalLibraryId={collectionId} {...options}>
        <div
          className={`tsr-papers-drop${dragging ? ' is-dragging' : ''}`}
          data-dragging={dragging ? 'true' : 'false'}
          onDragOver={(event) => {
            event.preventDefault();
            setDragging(true);
          }}
          onDragLeave={() => setDragging(false)}
          onDrop={(event) => {
            event.preventDefault();
            event.stopPropagation();
            setDragging(false);
            addFiles(Array.from(event.dataTransfer.files), { libraryId: collectionId, ...options });
          }}
        >
          {t('projects.dropArea')}
        </div>
      </UploadWrapper>
    </Modal>
  );
}
