// "Resource Manager": the user's files and this workflow's files, with download and upload.
import { Button, Spin, message } from 'antd';
import { useCallback, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { downloadFileByUrl, tavrixService } from '../../../../api/services';
import { formatFileSize } from '../../../../components/agentWorkspace/fileSize';
import { useWorkspaceFiles, WorkspaceFileUpload } from '../../../../components/agentWorkspace/WorkspaceFiles';
import { LoadFailed } from '../../../../components/LoadFailed';

interface FileEntry {
  filename: string;
  path: string;
  size?: number;
}

const entriesOf = (value: unknown): FileEntry[] =>
  (Array.isArray(value) ? value : []).filter((entry): entry is FileEntry => Boolean(entry) && typeof entry.path === 'string');

export function Explorer({ workflowId }: { workflowId: string }) {
  const { t } = useTranslation();
  const [publicFiles, setPublicFiles] = useState<FileEntry[]>([]);
  const [workflowFiles, setWorkflowFiles] = useState<FileEntry[]>([]);
  const [open, setOpen] = useState({ user: true, workflows: false });
  const [selected, setSelected] = useState<FileEntry | null>(null);
  const show = useCallback(
    (value: unknown) => {
      const answer = (value ?? {}) as { public?: unknown; workflows?: unknown };
      setPublicFiles(entriesOf(answer.public));
      setWorkflowFiles(entriesOf(answer.workflows).filter((entry) => entry.path.includes(workflowId)));
    },
    [workflowId],
  );
  const { loading, failed, load } = useWorkspaceFiles(workflowId, () => tavrixService.getFileDirectory(), show, 'the file directory');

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
      <WorkspaceFileUpload
        texts="tavrix.explorer"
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
