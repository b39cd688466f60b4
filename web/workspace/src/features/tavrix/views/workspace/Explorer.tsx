// "Resource Manager": the user's files and this workflow's files, with download and upload.
import { Button, Spin, message } from 'antd';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { downloadFileByUrl, tavrixService } from '../../../../api/services';
import { FileUploadButton } from '../../../../components/FileUploadButton';
import { LoadFailed } from '../../../../components/LoadFailed';
import { useAppDispatch } from '../../../../store/hooks';
import { withSessionRefresh } from '../../../../entities/user';
import { formatFileSize } from '../../tavrixLogic';

interface FileEntry {
  filename: string;
  path: string;
  size?: number;
}

const entriesOf = (value: unknown): FileEntry[] =>
  (Array.isArray(value) ? value : []).filter((entry): entry is FileEntry => Boolean(entry) && typeof entry.path === 'string');

export function Explorer({ workflowId }: { workflowId: string }) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [publicFiles, setPublicFiles] = useState<FileEntry[]>([]);
  const [workflowFiles, setWorkflowFiles] = useState<FileEntry[]>([]);
  const [open, setOpen] = useState({ user: true, workflows: false });
  const [selected, setSelected] = useState<FileEntry | null>(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const answer = ((await withSessionRefresh(dispatch, () => tavrixService.getFileDirectory())) ?? {}) as {
        public?: unknown;
        workflows?: unknown;
      };
      setFailed(false);
      setPublicFiles(entriesOf(answer.public));
      setWorkflowFiles(entriesOf(answer.workflows).filter((entry) => entry.path.includes(workflowId)));
    } catch (error) {
      console.error('loading the file directory failed', error);
      setFailed(true);
    } finally {
      setLoading(false);
    }
  }, [workflowId, dispatch]);

  useEffect(() => {
    void load();
  }, [load]);

  const download = async (entry: FileEntry) => {
    try {
      const { filePath, fileToken } = ((await tavrixService.getFileStreamUrl(entry.path)) ?? {}) as { filePath?: string; fileToken?: string };
      if (!fileToken) throw new Error('no file token');
      await downloadFileByUrl(tavrixService.getFileStreamPath(filePath ?? entry.path, fileToken), entry.filename);
    } catch {
      void message.error(t('tavrix.explorer.downloadFailed'));
    }
  };

  const group = (key: 'user' | 'workflows', files: FileEntry[]) => (
    <section className="tsr-explorer-group">
      <button type="button" aria-expanded={open[key]} onClick={() => setOpen((current) => ({ ...current, [key]: !current[key] }))}>
        {t(`tavrix.explorer.${key}`)} {files.length > 0 && <span>{files.length}</span>}
      </button>
      {open[key] &&
        (files.length === 0 ? (
          <p className="tsr-empty">{t('tavrix.explorer.empty')}</p>
        ) : (
          <ul>
            {files.map((entry) => (
              <li key={entry.path}>
                <button type="button" aria-current={selected?.path === entry.path} onClick={() => setSelected(entry)}>
                  {entry.filename}
                </button>
              </li>
            ))}
          </ul>
        ))}
    </section>
  );

  return (
    <section className="tsr-explorer">
      <h3>{t('tavrix.explorer.title')}</h3>
      {loading ? (
        <Spin />
      ) : failed ? (
        <LoadFailed onRetry={() => void load()} />
      ) : (
        <>
          {group('user', publicFiles)}
          {group('workflows', workflowFiles)}
        </>
      )}
      <FileUploadButton
        label={t('tavrix.explorer.upload')}
        busyLabel={t('tavrix.explorer.uploading')}
        successText={t('tavrix.explorer.uploadSuccess')}
        failureText={t('tavrix.explorer.uploadFailed')}
        inputTestId="explorer-file-input"
        upload={(file) => tavrixService.uploadFile(file)}
        onUploaded={load}
      />
      {selected && (
        <footer className="tsr-explorer-footer">
          <dl>
            <dt>{t('tavrix.explorer.fileName')}</dt>
            <dd>{selected.filename}</dd>
            <dt>{t('tavrix.explorer.size')}</dt>
            <dd>{formatFileSize(selected.size)}</dd>
          </dl>
          <Button onClick={() => void download(selected)}>{t('tavrix.explorer.download')}</Button>
        </footer>
      )}
    </section>
  );
}
