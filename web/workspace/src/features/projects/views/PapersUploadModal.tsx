// "Upload Papers": a drop area inside the library's upload trigger, aimed at the project's Papers
// collection. Starting an upload closes the dialog; the caller reloads when one finishes.
import { Button, Modal } from 'antd';
import { useTranslation } from 'react-i18next';

import { useFileDrop } from '../../../components/useFileDrop';
import { UploadWrapper, useUploads } from '../../upload';

export interface PapersUploadModalProps {
  open: boolean;
  collectionId: string;
  onClose: () => void;
  onUploaded: () => void;
}

export function PapersUploadModal({ open, collectionId, onClose, onUploaded }: PapersUploadModalProps) {
  const { t } = useTranslation();
  const { addFiles } = useUploads();
  const options = { onStart: onClose, onSuccess: onUploaded };
  const { dragging, dropProps } = useFileDrop((files) => addFiles(files, { libraryId: collectionId, ...options }), { stopPropagation: true });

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
          {...dropProps}
        >
          {t('projects.dropArea')}
        </div>
      </UploadWrapper>
    </Modal>
  );
}
