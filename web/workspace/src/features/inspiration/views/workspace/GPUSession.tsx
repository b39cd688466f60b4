// A GPU server the agent provisioned: status, model, the owner's SSH access (the password only
// masked, copyable), the remote command console and the run's artifacts.
import { CopyOutlined } from '@ant-design/icons';
import { Button, Tooltip, message } from 'antd';
import copy from 'copy-to-clipboard';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { downloadFileByUrl, inspirationService } from '../../../../api/services';
import { downloadName, isOpenableAddress, useArtifactDownload } from '../../../tavrix';
import { MASKED_PASSWORD, mergeSshEvent, sshDetails, type ConsoleEntry, type GpuSessionArtifact, type SshEvent } from '../../workspacePanels';

export const SSH_SUBSCRIBE_DELAY_MS = 200;
export const COPIED_MS = 2_000;

function CopyButton({ text, label }: { text: string; label: string }) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <Tooltip title={copied ? t('inspiration.detail.gpu.copySuccessful') : t('inspiration.detail.gpu.copy')}>
      <Button
        size="small"
        icon={<CopyOutlined />}
        aria-label={`${t('inspiration.detail.gpu.copy')} ${label}`}
        onClick={() => {
          copy(text);
          setCopied(true);
        }}
      />
    </Tooltip>
  );
}

const timeText = (time: number) => new Date(time).toLocaleTimeString('en-US', { hour12: false });

export function GPUSession({ artifact, taskId, isOwner }: { artifact: GpuSessionArtifact; taskId?: string | null; isOwner: boolean }) {
  const { t } = useTranslation();
  const [entries, setEntries] = useState<ConsoleEntry[]>([]);
  const entriesRef = useRef(entries);
  const artifacts = useArtifactDownload(taskId ?? undefined);
  const [fileBusy, setFileBusy] = useState(false);
  const status = artifact.deployment?.status;
  const cuda = typeof artifact.gpu_info?.cuda_v === 'number' ? (artifact.gpu_info.cuda_v / 10).toFixed(1) : '';
  const { command, password } = sshDetails(artifact);

  useEffect(() => {
    entriesRef.current = [];
    setEntries([]);
    if (!taskId) return;
    const controller = new AbortController();
    const timer = setTimeout(() => {
      void inspirationService
        .subscribeGPUSSHExec(
          taskId,
          artifact.id,
          {
            onMessage: (event) => {
              const next = mergeSshEvent(entriesRef.current, event as SshEvent, artifact.id, Date.now());
              if (next !== entriesRef.current) {
                entriesRef.current = next;
                setEntries(next);
              }
            },
            onError: (error) => console.error('SSH console stream failed', error.message),
          },
          controller.signal,
        )
        .catch(() => undefined);
    }, SSH_SUBSCRIBE_DELAY_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [taskId, artifact.id]);

  const reportUrl = artifact.url;
  const hasReport = Boolean(reportUrl || artifact.repro_result?.artifacts_url);
  const download = async () => {
    if (reportUrl) {
      if (!isOpenableAddress(reportUrl)) return;
      setFileBusy(true);
      try {
        await downloadFileByUrl(reportUrl, downloadName(new URL(reportUrl, window.location.origin).pathname));
        void message.success(t('inspiration.detail.gpu.downloadSuccess'));
      } catch {
        void message.error(t('inspiration.detail.gpu.downloadFailed'));
      } finally {
        setTimeout(() => setFileBusy(false), 3_000);
      }
      return;
    }
    if (!taskId || !artifact.repro_result?.artifacts_url) {
      void message.info(t('inspiration.detail.gpu.noArtifacts'));
      return;
    }
    await artifacts.download();
  };

  return (
    <section className="tsr-gpu-session">
      <header>
        <h3>{t('inspiration.detail.gpu.console')}</h3>
        <small>{t('inspiration.detail.gpu.poweredBy')}</small>
        {status && ['starting', 'running', 'stopped'].includes(status) && (
          <span className={`tsr-badge tsr-badge-${status}`}>{t(`inspiration.detail.gpu.${status}`)}</span>
        )}
      </header>
      <dl className="tsr-gpu-model">
        <dt>{t('inspiration.detail.gpu.model')}</dt>
        <dd>
          {artifact.gpu_info?.gpu_name ?? 'N/A'} {cuda && t('inspiration.detail.gpu.cuda', { version: cuda })}
        </dd>
      </dl>
      {isOwner && (command || password) && (
        <dl className="tsr-ssh">
          {command && (
            <>
              <dt>{t('inspiration.detail.gpu.sshCommand')}</dt>
              <dd>
                <code>{command}</code> <CopyButton text={command} label={t('inspiration.detail.gpu.sshCommand')} />
              </dd>
            </>
          )}
          {password && (
            <>
              <dt>{t('inspiration.detail.gpu.password')}</dt>
              <dd>
                <code aria-label={t('inspiration.detail.gpu.password')}>{MASKED_PASSWORD}</code>{' '}
                <CopyButton text={password} label={t('inspiration.detail.gpu.password')} />
              </dd>
            </>
          )}
        </dl>
      )}
      <section className="tsr-ssh-console" aria-label={t('inspiration.detail.gpu.terminal')}>
        <h4>{t('inspiration.detail.gpu.terminal')}</h4>
        {entries.map((entry) => (
          <div key={entry.key} className="tsr-ssh-entry">
            <span>{`[${timeText(entry.time)}]`}</span> <code>{entry.command}</code>
            {entry.stdout && <pre>{entry.stdout}</pre>}
            {entry.stderr && <pre className="tsr-stderr">{entry.stderr}</pre>}
          </div>
        ))}
      </section>
      {hasReport && (
        <article className="tsr-report-card">
          <h3>{t('inspiration.detail.gpu.reportTitle')}</h3>
          {artifact.repro_result?.summary && <p>{artifact.repro_result.summary}</p>}
          <Button type="primary" disabled={artifacts.busy || fileBusy} onClick={() => void download()}>
            {t('inspiration.detail.gpu.downloadArtifacts')}
          </Button>
        </article>
      )}
    </section>
  );
}
