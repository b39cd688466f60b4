// The create form's documents: at most three, each below 100 MiB, uploaded as soon as they are picked.
import { message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { tavrixService } from '../../../api/services';
import { uploadRefusal } from '../tavrixLogic';

export interface DocumentRow {
  key: string;
  name: string;
  progress: number;
  state: 'uploading' | 'done' | 'failed';
  url?: string;
  jobId?: string;
}

export const PROGRESS_STEP_MS = 200;

let nextKey = 0;

export function useDocumentUploads() {
  const { t } = useTranslation();
  const [rows, setRows] = useState<DocumentRow[]>([]);
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const timers = useRef(new Map<string, ReturnType<typeof setInterval>>());

  useEffect(() => {
    const running = timers.current;
    return () => running.forEach((timer) => clearInterval(timer));
  }, []);

  const patch = (key: string, fields: Partial<DocumentRow>) =>
    setRows((current) => current.map((row) => (row.key === key ? { ...row, ...fields } : row)));

  const stopTimer = (key: string) => {
    const timer = timers.current.get(key);
    if (timer) clearInterval(timer);
    timers.current.delete(key);
  };

  const addFiles = useCallback(
    (files: File[]) => {
      if (files.length === 0) return;
      const refusal = uploadRefusal(rowsRef.current.length, files);
      if (refusal) {
        void message.error(t(refusal === 'tooMany' ? 'tavrix.form.tooManyFiles' : 'tavrix.form.fileTooLarge'));
        return;
      }
      const added = files.map((file) => ({ file, row: { key: `doc-${(nextKey += 1)}`, name: file.name, progress: 0, state: 'uploading' as const } }));
      rowsRef.current = [...rowsRef.current, ...added.map(({ row }) => row)];
      setRows(rowsRef.current);
      for (const { file, row } of added) {
        timers.current.set(
          row.key,
          setInterval(() => {
            setRows((current) =>
              current.map((entry) => (entry.key === row.key && entry.state === 'uploading' ? { ...entry, progress: Math.min(entry.progress + 10, 90) } : entry)),
            );
          }, PROGRESS_STEP_MS),
        );
        tavrixService
          .uploadFile(file)
          .then((answer) => {
            stopTimer(row.key);
            const { url, quorinrsJobId } = (answer ?? {}) as { url?: string; quorinrsJobId?: string };
            if (quorinrsJobId) void message.info(t('tavrix.form.converting'));
            patch(row.key, { progress: 100, state: 'done', url, jobId: quorinrsJobId || undefined });
            void message.success(t('tavrix.form.uploadSuccess', { name: file.name }));
          })
          .catch(() => {
            stopTimer(row.key);
            patch(row.key, { state: 'failed' });
            void message.error(t('tavrix.form.uploadFailed'));
          });
      }
    },
    [t],
  );

  const remove = useCallback((key: string) => {
    stopTimer(key);
    setRows((current) => current.filter((row) => row.key !== key));
  }, []);

  const clear = useCallback(() => {
    timers.current.forEach((timer) => clearInterval(timer));
    timers.current.clear();
    setRows([]);
  }, []);

  const documentUrls = rows.flatMap((row) => (row.state === 'done' && row.url ? [row.url] : []));
  // A converting upload's job travels with the file's address, as the service pairs them.
  const jobs = rows.flatMap((row) => (row.state === 'done' && row.jobId ? [{ url: row.url ?? '', jobId: row.jobId }] : []));
  return { rows, addFiles, remove, clear, documentUrls, jobs };
}
