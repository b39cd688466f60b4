// One reproduction workflow: polled every 10 s until its run ends, with the activity stream and the
// terminal stream of its run task, and the operations of the detail page.
import { useCallback } from 'react';

import { tavrixService } from '../../../api/services';
import { useRunStreams } from './useRunStreams';
import { useWorkflowStatus, type StatusCallbacks } from './useWorkflowStatus';

export { TIME_DELAY } from './useWorkflowStatus';

export interface TavrixWorkflowOptions extends StatusCallbacks {
  workflowId?: string;
}

export interface StartRecord {
  selectedGpu: string;
  selectedImageUuid: string;
  selectedGpuCount: number;
}

export function useTavrixWorkflow({ workflowId, onPlanReady, onGpuReady, onRunStart }: TavrixWorkflowOptions) {
  const status = useWorkflowStatus(workflowId, { onPlanReady, onGpuReady, onRunStart });
  const { workflow, setWorkflow, fetchStatus, idRef, forgetRunStatus, pollAgain } = status;
  const streams = useRunStreams(fetchStatus, status.runHasEnded);

  const updatePlan = useCallback(
    async (plan: string) => {
      const taskId = workflow?.planTask?.id;
      if (!taskId) throw new Error('Plan task not found');
      await tavrixService.updatePlan(taskId, { plan });
      setWorkflow((current) => (current ? { ...current, plan } : current));
    },
    [setWorkflow, workflow?.planTask?.id],
  );

  const startExperiment = useCallback(
    async (record: StartRecord) => {
      const id = idRef.current;
      if (!id) throw new Error('Workflow not found');
      const answer = await tavrixService.startReproduction(id, { ...record });
      forgetRunStatus();
      pollAgain();
      return answer;
    },
    [forgetRunStatus, idRef, pollAgain],
  );

  const pauseTask = useCallback(async () => {
    const taskId = workflow?.runTask?.id;
    if (!taskId) throw new Error('Task ID not found');
    await tavrixService.pauseTask(taskId);
    await fetchStatus();
  }, [workflow?.runTask?.id, fetchStatus]);

  const resumeExperiment = useCallback(async () => {
    const id = idRef.current;
    const taskId = workflow?.runTask?.id;
    if (!id || !taskId) throw new Error('Task ID not found');
    await tavrixService.startReproduction(id, { pausedTaskId: taskId });
    await fetchStatus();
    pollAgain();
  }, [idRef, workflow?.runTask?.id, fetchStatus, pollAgain]);

  const { reset: resetStreams } = streams;
  const resetForRetry = useCallback(() => {
    resetStreams();
    forgetRunStatus();
  }, [forgetRunStatus, resetStreams]);

  return {
    workflow,
    loading: status.loading,
    error: status.error,
    logs: streams.logs,
    terminalLogs: streams.terminalLogs,
    logsError: streams.logsError,
    terminalLogsError: streams.terminalLogsError,
    logsStopped: streams.logsStopped,
    terminalLogsStopped: streams.terminalLogsStopped,
    updatePlan,
    startExperiment,
    subscribeToLogs: streams.subscribeToLogs,
    subscribeToTerminalLogs: streams.subscribeToTerminalLogs,
    resetForRetry,
    pauseTask,
    resumeExperiment,
    refreshStatus: fetchStatus,
    retry: status.retry,
  };
}
