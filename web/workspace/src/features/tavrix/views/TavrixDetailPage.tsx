// "/app/tavrix/:id": one reproduction workflow with its plan dialog and workspace.
import { Button, Result, Spin, message } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';

import { useTavrixWorkflow } from '../hooks/useTavrixWorkflow';
import { ExperimentPlanModal } from './ExperimentPlanModal';
import { Workspace, type WorkspaceTab } from './workspace/Workspace';
import '../../../components/agentWorkspace/agentWorkspace.css';
import '../tavrix.css';

const STREAMED = new Set(['running', 'failed', 'done']);

export function TavrixDetailPage() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { id } = useParams();
  const [activeTab, setActiveTab] = useState<WorkspaceTab>('explorer');
  const [dismissed, setDismissed] = useState(false);
  const [confirmed, setConfirmed] = useState(false);
  const [readOnlyPlan, setReadOnlyPlan] = useState(false);
  const hook = useTavrixWorkflow({ workflowId: id, onRunStart: () => setActiveTab('chat') });
  const { workflow, loading, error } = hook;

  const runStatus = workflow?.runStatus ?? null;
  const runTaskId = workflow?.runTask?.id;

  // The Settings tab comes forward once the plan is ready and nothing has run yet.
  const settingsShown = useRef(false);
  useEffect(() => {
    if (!settingsShown.current && workflow?.planStatus === 'done' && runStatus === null) {
      settingsShown.current = true;
      setActiveTab('settings');
    }
  }, [workflow?.planStatus, runStatus]);

  // Both streams follow the run task: once per task id while it runs or has ended, and again
  // when a paused run goes on.
  const subscribed = useRef<{ taskId?: string; status?: string | null }>({});
  const { subscribeToLogs, subscribeToTerminalLogs } = hook;
  useEffect(() => {
    const before = subscribed.current;
    const resumed = before.status === 'paused' && (runStatus === 'pending' || runStatus === 'running');
    if (runTaskId && ((STREAMED.has(String(runStatus)) && before.taskId !== runTaskId) || resumed)) {
      subscribeToLogs(runTaskId);
      subscribeToTerminalLogs(runTaskId);
      subscribed.current = { taskId: runTaskId, status: runStatus };
    } else {
      subscribed.current = { ...before, status: runStatus };
    }
  }, [runTaskId, runStatus, subscribeToLogs, subscribeToTerminalLogs]);

  if (loading && !workflow) {
    return (
      <div className="tsr-tavrix-loading" aria-busy="true">
        <Spin />
        <span>{t('tavrix.detail.loading')}</span>
      </div>
    );
  }

  if (error) {
    return (
      <>
        <ExperimentPlanModal
          open
          workflow={null}
          error={t(error)}
          onRetry={hook.retry}
          onBackToList={() => navigate('/app/tavrix')}
          onClose={() => navigate('/app/tavrix')}
        />
        <Result
          status="error"
          title={t('tavrix.detail.loadFailed')}
          subTitle={t('tavrix.detail.loadFailedDesc')}
          extra={<Button onClick={() => window.location.reload()}>{t('tavrix.detail.refreshRetry')}</Button>}
        />
      </>
    );
  }

  if (!workflow) return <Result status="404" title={t('tavrix.detail.notFound')} subTitle={t('tavrix.detail.notFoundDesc')} />;

  const planOpen = runStatus === null && !dismissed && !confirmed;
  const confirmPlan = async (plan: string) => {
    try {
      if (plan !== (workflow.plan ?? '')) await hook.updatePlan(plan);
      setDismissed(true);
      setConfirmed(true);
    } catch {
      void message.error(t('tavrix.plan.saveFailed'));
    }
  };

  return (
    <main className="tsr-tavrix-detail">
      <ExperimentPlanModal
        open={planOpen}
        workflow={workflow}
        onBackToList={() => navigate('/app/tavrix')}
        onClose={() => setDismissed(true)}
        onConfirm={(plan) => void confirmPlan(plan)}
      />
      <ExperimentPlanModal
        open={readOnlyPlan}
        readOnly
        workflow={workflow}
        onBackToList={() => setReadOnlyPlan(false)}
        onClose={() => setReadOnlyPlan(false)}
      />
      <Workspace
        workflow={workflow}
        logs={hook.logs}
        terminalLogs={hook.terminalLogs}
        logsError={hook.logsError}
        terminalLogsError={hook.terminalLogsError}
        logsStopped={hook.logsStopped}
        terminalLogsStopped={hook.terminalLogsStopped}
        activeTab={activeTab}
        onTabChange={setActiveTab}
        confirmed={confirmed}
        planModalOpen={planOpen}
        onShowPlan={() => (runStatus !== null ? setReadOnlyPlan(true) : (setDismissed(false), setConfirmed(false)))}
        startExperiment={hook.startExperiment}
        pauseTask={hook.pauseTask}
        resumeExperiment={hook.resumeExperiment}
        resetForRetry={hook.resetForRetry}
        subscribeToLogs={subscribeToLogs}
        subscribeToTerminalLogs={subscribeToTerminalLogs}
      />
    </main>
  );
}
