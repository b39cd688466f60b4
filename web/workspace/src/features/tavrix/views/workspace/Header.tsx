// The workspace header: title, run status, the plan, artifacts, the GPU toggle, pause and resume.
import { Button, message } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { WorkspaceHeader } from '../../../../components/agentWorkspace/WorkspaceHeader';
import { useArtifactDownload } from '../../hooks/useArtifactDownload';
import type { ExperimentStatus, TavrixWorkflow } from '../../tavrixLogic';

const BADGES: Partial<Record<ExperimentStatus, string>> = {
  running: 'tavrix.status.running',
  paused: 'tavrix.status.paused',
  completed: 'tavrix.status.completed',
  failed: 'tavrix.status.failed',
};

const GPU_DOTS = new Set(['running', 'done', 'failed', 'paused']);

export interface HeaderProps {
  workflow: TavrixWorkflow;
  status: ExperimentStatus;
  gpuOpen: boolean;
  onToggleGpu: () => void;
  onShowPlan: () => void;
  pauseTask: () => Promise<void>;
  resumeExperiment: () => Promise<void>;
}

export function Header({ workflow, status, gpuOpen, onToggleGpu, onShowPlan, pauseTask, resumeExperiment }: HeaderProps) {
  const { t } = useTranslation();
  const [working, setWorking] = useState(false);
  const taskId = workflow.runTask?.id;
  const artifacts = useArtifactDownload(taskId);
  const gpuDot = GPU_DOTS.has(String(workflow.gpuStatus)) ? String(workflow.gpuStatus) : 'idle';

  const act = async (operation: () => Promise<void>, done: string, failed: string) => {
    setWorking(true);
    try {
      await operation();
      void message.success(t(done));
    } catch {
      void message.error(t(failed));
    } finally {
      setWorking(false);
    }
  };

  return (
    <WorkspaceHeader
      className="tsr-tavrix-header"
      title={workflow.title || t('tavrix.header.untitled')}
      badge={BADGES[status] ? { kind: status, label: t(BADGES[status]!) } : undefined}
      actions={
        <>
          <Button onClick={onShowPlan}>{t('tavrix.header.plan')}</Button>
          {workflow.runStatus === 'done' && (
            <Button disabled={artifacts.busy} onClick={() => void artifacts.download()}>
              {t('tavrix.header.download')}
            </Button>
          )}
          <Button aria-pressed={gpuOpen} onClick={onToggleGpu}>
            <span className={`tsr-dot tsr-dot-${gpuDot}`} aria-hidden="true" /> {t('tavrix.header.gpu')}
          </Button>
          {workflow.runStatus === 'running' && (
            <Button
              disabled={!taskId}
              loading={working}
              onClick={() => void act(pauseTask, 'tavrix.header.paused', 'tavrix.header.pauseFailed')}
            >
              {t('tavrix.header.pause')}
            </Button>
          )}
          {workflow.runStatus === 'paused' && (
            <Button
              disabled={!taskId}
              loading={working}
              onClick={() => void act(resumeExperiment, 'tavrix.header.resumed', 'tavrix.header.resumeFailed')}
            >
              {t('tavrix.header.resume')}
            </Button>
          )}
        </>
      }
    />
  );
}
