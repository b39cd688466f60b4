// The agent's research plan: Markdown plans are fetched and shown (a failed fetch retries every
// 5 s while the tab is open); other file types are offered for download.
import { Button, Spin, message } from 'antd';
import copy from 'copy-to-clipboard';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { downloadFileByUrl } from '../../../../api/services';
import { isOpenableAddress } from '../../../tavrix';
import { downloadFailureText, type PlanArtifact } from '../../workspacePanels';
import { MarkdownText } from '../../../../entities/markdown';

export const PLAN_RETRY_MS = 5_000;

const isMarkdownType = (type?: string) => !type || type === 'md' || type === 'markdown';

export function ResearchPlan({ artifact }: { artifact: PlanArtifact }) {
  const { t } = useTranslation();
  const [text, setText] = useState<string | null>(artifact.content ?? null);
  const [failed, setFailed] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const url = isOpenableAddress(artifact.url) ? artifact.url : undefined;
  const markdown = isMarkdownType(artifact.file_type);

  useEffect(() => {
    if (artifact.content != null || !markdown || !url) return;
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    setFailed(false);
    fetch(url)
      .then((response) => {
        if (!response.ok) throw new Error(String(response.status));
        return response.text();
      })
      .then((body) => live && setText(body))
      .catch(() => {
        if (!live) return;
        setFailed(true);
        timer = setTimeout(() => setAttempt((value) => value + 1), PLAN_RETRY_MS);
      });
    return () => {
      live = false;
      if (timer) clearTimeout(timer);
    };
  }, [artifact.content, markdown, url, attempt]);

  const fileName = () => {
    const last = url ? new URL(url, window.location.origin).pathname.split('/').filter(Boolean).pop() : undefined;
    return last || `proposal_experiment_plan.${artifact.file_type || 'md'}`;
  };
  const download = () => {
    if (!url) return;
    if (!markdown) {
      window.open(url, '_blank', 'noopener');
      return;
    }
    downloadFileByUrl(url, fileName()).catch((error: unknown) => void message.error(downloadFailureText(t, error)));
  };

  if (!markdown) {
    return (
      <section className="tsr-research-plan">
        <p className="tsr-empty">{t('inspiration.detail.plan.noData')}</p>
        <Button autoInsertSpace={false} disabled={!url} onClick={download}>
          {t('inspiration.detail.plan.download')}
        </Button>
      </section>
    );
  }
  return (
    <section className="tsr-research-plan">
      <div className="tsr-actions">
        <Button
          autoInsertSpace={false}
          disabled={text === null}
          onClick={() => {
            copy(text ?? '');
            void message.success(t('inspiration.detail.plan.copy'));
          }}
        >
          {t('inspiration.detail.plan.copy')}
        </Button>
        <Button autoInsertSpace={false} disabled={!url} onClick={download}>
          {t('inspiration.detail.plan.download')}
        </Button>
      </div>
      {text !== null ? (
        <MarkdownText text={text} />
      ) : failed ? (
        <p role="alert">
          {t('inspiration.detail.plan.loadFailed')}{' '}
          <Button autoInsertSpace={false} onClick={() => setAttempt((value) => value + 1)}>{t('inspiration.detail.plan.retry')}</Button>
        </p>
      ) : (
        <Spin />
      )}
    </section>
  );
}
