// The reproduction workspace: header, GPU panel, the Explorer / ChatBox / Settings tabs and the
// column with the experiment flow and the console.
import { Tabs, message } from 'antd';
import { useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { StartRecord } from '../../hooks/useTavrixWorkflow';
import { experimentStatus, flowPhases, type ActivityEntry, type Phases, type TavrixWorkflow } from '../../tavrixLogic';
import { Chatbox } from './Chatbox';
import { Explorer } from './Explorer';
import { GPUPanel } from './GPUPanel';
import { Header } from './Header';
import { RightSidebar } from './RightSidebar';
import { Setup } from './Setup';

export type WorkspaceTab = 'explorer' | 'chat' | 'settings';

export interface WorkspaceProps {
  workflow: TavrixWorkflow;
  logs: ActivityEntry[];
  terminalLogs: string[];
  logsError: string | null;
  terminalLogsError: string | null;
  logsStopped?: boolean;
  terminalLogsStopped?: boolean;
  activeTab: WorkspaceTab;
  onTabChange: (tab: WorkspaceTab) => void;
  confirmed: boolean;
  planModalOpen: boolean;
  onShowPlan: () => void;
  startExperiment: (record: StartRecord) => Promise<unknown>;
  pauseTask: () => Promise<void>;
  resumeExperiment: () => Promise<void>;
  resetForRetry: () => void;
  subscribeToLogs: (taskId: string) => void;
  subscribeToTerminalLogs: (taskId: string) => void;
}

export function Workspace(props: WorkspaceProps) {
  const { workflow, activeTab, onTabChange } = props;
  const { t } = useTranslation();
  const [gpuOpen, setGpuOpen] = useState(false);
  const [startedHere, setStartedHere] = useState(false);
  // Retrying a failed run brings the page back to its idle state until the next start.
  const [retrying, setRetrying] = useState(false);
  const phasesRef = useRef<Phases>(['waiting', 'waiting', 'waiting', 'waiting']);

  const runStatus = retrying ? null : workflow.runStatus;
  const status = startedHere && runStatus !== 'done' && runStatus !== 'failed' && runStatus !== 'paused' ? 'running' : experimentStatus(runStatus);
  const confirmed = props.confirmed || status === 'running';
  const phases = useMemo(() => {
    phasesRef.current = flowPhases({ runStatus, planStatus: workflow.planStatus, confirmed, planModalOpen: props.planModalOpen }, phasesRef.current);
    return phasesRef.current;
  }, [runStatus, workflow.planStatus, confirmed, props.planModalOpen]);

  const taskId = workflow.runTask?.id;
  // A stream's end is an interruption only while the run still goes on.
  const runGoingOn = status === 'running' || runStatus === 'pending';
  const start = async (record: StartRecord) => {
    onTabChange('chat');
    setStartedHere(true);
    setRetrying(false);
    try {
      await props.startExperiment(record);
    } catch (error) {
      setStartedHere(false);
      onTabChange('settings');
      void message.error(t('tavrix.setup.startFailed', { error: error instanceof Error ? error.message : String(error) }));
    }
  };

  const retryExperiment = () => {
    props.resetForRetry();
    setStartedHere(false);
    setRetrying(true);
    onTabChange('settings');
  };

  const shown = retrying ? { ...workflow, runStatus: null } : workflow;
  const tabs = [
    { key: 'explorer', label: t('tavrix.navigation.explorer'), children: <Explorer workflowId={workflow.workflowId} /> },
    {
      key: 'chat',
      label: t('tavrix.navigation.chat'),
      children: (
        <Chatbox
          workflow={shown}
          logs={props.logs}
          logsError={props.logsError}
          logsStopped={!!props.logsStopped && runGoingOn}
          onRetryLogs={() => taskId && props.subscribeToLogs(taskId)}
          onRetryExperiment={retryExperiment}
        />
      ),
    },
    {
      key: 'settings',
      label: t('tavrix.navigation.settings'),
      children: <Setup workflow={shown} running={status === 'running'} onStart={start} />,
    },
  ];

  return (
    <div className="tsr-tavrix-workspace">
      <Header
        workflow={shown}
        status={status}
        gpuOpen={gpuOpen}
        onToggleGpu={() => setGpuOpen((open) => !open)}
        onShowPlan={props.onShowPlan}
        pauseTask={props.pauseTask}
        resumeExperiment={props.resumeExperiment}
      />
      {gpuOpen && <GPUPanel workflow={workflow} />}
      <div className="tsr-tavrix-body">
        <Tabs activeKey={activeTab} onChange={(key) => onTabChange(key as WorkspaceTab)} destroyInactiveTabPane items={tabs} />
        <RightSidebar
          phases={phases}
          terminalLogs={props.terminalLogs}
          terminalLogsError={props.terminalLogsError}
          terminalLogsStopped={!!props.terminalLogsStopped && runGoingOn}
          onRetryTerminal={() => taskId && props.subscribeToTerminalLogs(taskId)}
        />
      </div>
    </div>
  );
}
