// "Download Artifacts": a download token for the run's artifacts, then the file under its key's
// last segment; the button rests for 3 s afterwards so one click does not start two downloads.
import { message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { downloadFileByUrl, tavrixService } from '../../../api/services';
import { downloadName } from '../tavrixLogic';

export const DOWNLOAD_REST_MS = 3_000;

export function useArtifactDownload(taskId: string | undefined) {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);

  const download = useCallback(async () => {
    if (!taskId || busy) return;
    setBusy(true);
    try {
      const { key, token } = ((await tavrixService.getDownloadToken(taskId, 'artifacts')) ?? {}) as { key?: string; token?: string };
      if (!token) throw new Error('no download token');
      await downloadFileByUrl(tavrixService.getDownloadStreamUrl(taskId, key ?? 'artifacts', token), downloadName(key));
      void message.success(t('tavrix.chat.downloadSuccess'));
    } catch {
      void message.error(t('tavrix.chat.downloadFailed'));
    } finally {
      timer.current = setTimeout(() => setBusy(false), DOWNLOAD_REST_MS);
    }
  }, [taskId, busy, t]);

  return { download, busy };
}
