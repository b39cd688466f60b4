// The plan dialog: an error with Retry, a failed plan, the estimated preparation progress, or the
// plan itself, which the user may edit before confirming.
import { Button, Input, Modal, Progress, Result } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { MarkdownText } from '../../../entities/markdown';
import { planProgress, type TavrixWorkflow } from '../tavrixLogic';

export const PROGRESS_TICK_MS = 1_000;

export interface ExperimentPlanModalProps {
  open: boolean;
  workflow: TavrixWorkflow | null;
  error?: string | null;
  readOnly?: boolean;
  onRetry?: () => void;
  onBackToList: () => void;
  onClose: () => void;
  onConfirm?: (plan: string) => void;
}

function PreparingProgress({ createdAt }: { createdAt?: string }) {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!createdAt) return;
    const timer = setInterval(() => setNow(Date.now()), PROGRESS_TICK_MS);
    return () => clearInterval(timer);
  }, [createdAt]);
  return createdAt ? <Progress percent={planProgress(createdAt, now)} /> : null;
}

export function ExperimentPlanModal({ open, workflow, error, readOnly, onRetry, onBackToList, onClose, onConfirm }: ExperimentPlanModalProps) {
  const { t } = useTranslation();
  const plan = workflow?.plan ?? '';
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(plan);
  const [kept, setKept] = useState<string | null>(null);
  const shown = kept ?? plan;

  const planStatus = workflow?.planStatus;
  const preparing = !error && planStatus !== 'done' && planStatus !== 'failed';
  const ready = !error && planStatus === 'done';

  let body;
  if (error) {
    body = (
      <Result status="error" title={error} extra={<Button onClick={onRetry}>{t('tavrix.plan.retry')}</Button>} />
    );
  } else if (planStatus === 'failed') {
    body = (
      <Result
        status="error"
        title={t('tavrix.plan.failedTitle')}
        subTitle={t('tavrix.plan.failedDesc')}
        extra={<Button onClick={onBackToList}>{t('tavrix.plan.backToList')}</Button>}
      />
    );
  } else if (preparing) {
    body = (
      <div className="tsr-plan-preparing">
        <p>{t('tavrix.plan.preparing')}</p>
        <PreparingProgress createdAt={workflow?.createdAt} />
      </div>
    );
  } else if (editing) {
    body = <Input.TextArea aria-label={t('tavrix.plan.title')} value={draft} autoSize={{ minRows: 12 }} onChange={(event) => setDraft(event.target.value)} />;
  } else {
    body = <MarkdownText text={shown} />;
  }

  const footer =
    ready && !readOnly
      ? [
          ...(editing
            ? [
                <Button key="cancel" onClick={() => setEditing(false)}>
                  {t('tavrix.plan.cancelEdit')}
                </Button>,
                <Button
                  key="save"
                  onClick={() => {
                    setKept(draft);
                    setEditing(false);
                  }}
                >
                  {t('tavrix.plan.save')}
                </Button>,
              ]
            : [
                <Button
                  key="edit"
                  onClick={() => {
                    setDraft(shown);
                    setEditing(true);
                  }}
                >
                  {t('tavrix.plan.modify')}
                </Button>,
              ]),
          <Button key="confirm" type="primary" disabled={editing} onClick={() => onConfirm?.(shown)}>
            {t('tavrix.plan.confirm')}
          </Button>,
        ]
      : null;

  const dismiss = preparing ? onBackToList : onClose;
  return (
    <Modal
      open={open}
      width={800}
      title={
        <div>
          <div>{t('tavrix.plan.title')}</div>
          <small>{t('tavrix.plan.subtitle')}</small>
        </div>
      }
      footer={footer}
      onCancel={dismiss}
      maskClosable
      destroyOnClose
    >
      {body}
    </Modal>
  );
}
