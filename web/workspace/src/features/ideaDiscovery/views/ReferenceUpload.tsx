// Up to three reference PDFs, each uploaded to the service as soon as it is chosen.
import { DeleteOutlined, FilePdfOutlined } from '@ant-design/icons';
import { Button, message } from 'antd';
import { useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { tavrixService } from '../../../api/services';
import { useFileDrop } from '../../../components/useFileDrop';
import { checkSelection, formatFileSize } from '../ideaDiscovery';

export interface ReferenceFile {
  uid: string;
  name: string;
  size: number;
  status: 'uploading' | 'failed' | 'done';
  url?: string;
  jobId?: string;
}

export function ReferenceUpload({ files, onChange }: { files: ReferenceFile[]; onChange: (update: (files: ReferenceFile[]) => ReferenceFile[]) => void }) {
  const { t } = useTranslation();
  const input = useRef<HTMLInputElement>(null);
  const { dragging, dropProps } = useFileDrop((chosen) => add(chosen));

  const add = (chosen: File[]) => {
    const pdfs = chosen.filter((file) => file.name.toLowerCase().endsWith('.pdf'));
    if (pdfs.length === 0) return;
    const problem = checkSelection(pdfs, files.length);
    if (problem === 'tooMany') return void message.error(t('ideaDiscovery.upload.tooMany'));
    if (problem === 'tooLarge') return void message.error(t('ideaDiscovery.upload.tooLarge'));
    for (const file of pdfs) {
      const uid = `${Date.now()}-${Math.random().toString(36).slice(2, 8)}`;
      onChange((current) => [...current, { uid, name: file.name, size: file.size, status: 'uploading' }]);
      tavrixService
        .uploadFile(file)
        .then((answer) => {
          const data = (answer ?? {}) as { url?: string; quorinrsJobId?: string };
          onChange((current) => current.map((entry) => (entry.uid === uid ? { ...entry, status: 'done', url: data.url, jobId: data.quorinrsJobId } : entry)));
        })
        .catch(() => onChange((current) => current.map((entry) => (entry.uid === uid ? { ...entry, status: 'failed' } : entry))));
    }
  };

  const statusText = (file: ReferenceFile) =>
    file.status === 'uploading' ? t('ideaDiscovery.upload.uploading') : file.status === 'failed' ? t('ideaDiscovery.upload.failed') : t('ideaDiscovery.upload.done');

  return (
    <section className="tsr-reference-upload">
      <h4>
        {t('ideaDiscovery.upload.title')} <small>{t('ideaDiscovery.upload.optional')}</small>
      </h4>
      <p>{t('ideaDiscovery.upload.desc')}</p>
      <div
        className={dragging ? 'tsr-drop-area dragging' : 'tsr-drop-area'}
        {...dropProps}
        onPaste={(event) => add(Array.from(event.clipboardData.files))}
        tabIndex={0}
      >
        <span>{t('ideaDiscovery.upload.drag')} </span>
        <button type="button" className="tsr-link" onClick={() => input.current?.click()}>
          {t('ideaDiscovery.upload.browse')}
        </button>
        <small>{t('ideaDiscovery.upload.formats')}</small>
        <input
          ref={input}
          data-testid="reference-input"
          type="file"
          accept=".pdf"
          multiple
          hidden
          onChange={(event) => {
            add(Array.from(event.target.files ?? []));
            event.target.value = '';
          }}
        />
      </div>
      <ul className="tsr-reference-files">
        {files.map((file) => (
          <li key={file.uid}>
            <FilePdfOutlined aria-hidden="true" />
            <span>{file.name}</span>
            <small>{formatFileSize(file.size)}</small>
            <span className={`tsr-upload-${file.status}`}>{statusText(file)}</span>
            <Button
              type="text"
              icon={<DeleteOutlined />}
              aria-label={t('ideaDiscovery.upload.remove')}
              onClick={() => onChange((current) => current.filter((entry) => entry.uid !== file.uid))}
            />
          </li>
        ))}
      </ul>
    </section>
  );
}
