// One reproduction workflow: polled every 10 s until its run ends, with the activity stream and the
// terminal stream of its run task, and the operations of the detail page.
import { useCallback, useEffect, useRef, useState } from 'react';

import { STREAM_IDLE_MESSAGE } from '../../../api';
import { isRunRecordEntry, tavrixService } from '../../../api/services';
import { isRunRecordText } from '../../../api/streamEvents';
import { useAppDispatch } from '../../../store/hooks';
import { withSessionRefresh } from '../../../entities/user';
import type { ActivityEntry, RunStatus, TavrixWorkflow } from '../tavrixLogic';

export const TIME_DELAY = 10_000;

export interface TavrixWorkflowOptions {
  workflowId?: string;
  onPlanReady?: (plan: string) => void;
  onGpuReady?: () => void;
  onRunStart?: () => void;
}

export interface StartRecord {
  selectedGpu: string;
  selectedImageUuid: string;
  selectedGpuCount: number;
}

const runEnded = (status: RunStatus | undefined) => status === 'done' || status === 'failed';

/**
 * Appends entries in batches: every entry that arrives before the next timer turn (one read of the
 * stream, or all the reads that came in together) lands in one state update, so a long stream does
 * not copy the whole list once per entry, nor once per read when reads come faster than turns.
 */
export function batchedAppender<T>(apply: (batch: T[]) => void) {
  let buffer: T[] = [];
  let scheduled = false;
  return (entry: T) => {
    buffer.push(entry);
    if (scheduled) return;
    scheduled = true;
    setTimeout(() => {
      scheduled = false;
      const batch = buffer;
      buffer = [];
      apply(batch);
    }, 0);
  };
}

export function useTavrixWorkflow({ workflowId, onPlanReady, onGpuReady, onRunStart }: TavrixWorkflowOptions) {
  const dispatch = useAppDispatch();
  const [workflow, setWorkflow] = useState<TavrixWorkflow | null>(null);
  const [loading, setLoading] = useState(Boolean(workflowId));
  const [error, setError] = useState<string | null>(null);
  const [logs, setLogs] = useState<ActivityEntry[]>([]);
  const [terminalLogs, setTerminalLogs] = useState<string[]>([]);
  const [logsError, setLogsError] = useState<string | null>(null);
  const [terminalLogsError, setTerminalLogsError] = useState<string | null>(null);
  // A stream that ended without its end record (or stopped delivering): what arrived stays, and
  // the page tells the user it stopped unless the run had ended anyway.
  const [logsStopped, setLogsStopped] = useState(false);
  const [terminalLogsStopped, setTerminalLogsStopped] = useState(false);
  // Bumped by a start or resume: polling that stopped at an ended run begins again.
  const [pollRound, setPollRound] = useState(0);

  const callbacks = useRef({ onPlanReady, onGpuReady, onRunStart });
  callbacks.current = { onPlanReady, onGpuReady, onRunStart };
  const previous = useRef<{ planStatus?: unknown; gpuStatus?: unknown; runStatus?: unknown }>({});
  const loadedOnce = useRef(false);
  const live = useRef(true);
  const logStream = useRef<AbortController | null>(null);
  const terminalStream = useRef<AbortController | null>(null);
  const idRef = useRef(workflowId);
  idRef.current = workflowId;

  const fetchStatus = useCallback(async (): Promise<TavrixWorkflow | null> => {
    const id = idRef.current;
    if (!id) return null;
    try {
      const record = (await withSessionRefresh(dispatch, () => tavrixService.getWorkflowStatus(id))) as TavrixWorkflow;
      if (!live.current || idRef.current !== id) return null;
      if (record?.workflowType !== 'tavrix') {
        setError('Invalid workflow type');
        setWorkflow(null);
        return null;
      }
      loadedOnce.current = true;
      setError(null);
      setWorkflow(record);
      const before = previous.current;
      if (record.planStatus === 'done' && before.planStatus !== 'done' && record.plan) callbacks.current.onPlanReady?.(record.plan);
      if (record.gpuStatus === 'done' && before.gpuStatus !== 'done') callbacks.current.onGpuReady?.();
      if (record.runStatus === 'running' && before.runStatus !== 'running') callbacks.current.onRunStart?.();
      previous.current = { planStatus: record.planStatus, gpuStatus: record.gpuStatus, runStatus: record.runStatus };
      return record;
    } catch {
      // Only a failure before the first answer is shown; a later one waits for the next round.
      if (live.current && !loadedOnce.current) setError('Failed to load workflow');
      return null;
    }
  }, [dispatch]);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      logStream.current?.abort();
      terminalStream.current?.abort();
    };
  }, []);

  // A new workflow id starts from nothing.
  useEffect(() => {
    loadedOnce.current = false;
    previous.current = {};
    setWorkflow(null);
    setError(null);
  }, [workflowId]);

  useEffect(() => {
    if (!workflowId) {
      setLoading(false);
      return;
    }
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const round = async (first: boolean) => {
      const record = await fetchStatus();
      if (stopped) return;
      if (first) setLoading(false);
      if (record && runEnded(record.runStatus)) return;
      timer = setTimeout(() => void round(false), TIME_DELAY);
    };
    if (pollRound === 0) setLoading(true);
    void round(pollRound === 0);
    return () => {
      stopped = true;
      if (timer) clearTimeout(timer);
    };
  }, [workflowId, pollRound, fetchStatus]);

  const subscribeToLogs = useCallback(
    (taskId: string) => {
      logStream.current?.abort();
      const controller = new AbortController();
      logStream.current = controller;
      setLogs([]);
      setLogsError(null);
      setLogsStopped(false);
      const append = batchedAppender<ActivityEntry>((batch) => {
        if (!controller.signal.aborted) setLogs((current) => current.concat(batch));
      });
      void tavrixService
        .subscribeActivities(
          taskId,
          {
            // The end record ends the stream; it is no entry.
            onMessage: (entry) => {
              if (!isRunRecordEntry(entry)) append(entry as ActivityEntry);
            },
            onTaskUpdate: () => void fetchStatus(),
            onDone: () => void fetchStatus(),
            onError: (failure) => {
              if (controller.signal.aborted) return;
              if (failure.message === STREAM_IDLE_MESSAGE) setLogsStopped(true);
              else setLogsError(failure.message || 'stream failed');
            },
          },
          controller.signal,
        )
        .then((result) => {
          if (controller.signal.aborted || !result) return;
          if (result.outcome === 'ended' && !result.doneReceived) {
            setLogsStopped(true);
            // The record tells a run that ended from a connection that was cut; an ended run is not asked again.
            if (!runEnded(previous.current.runStatus as RunStatus | undefined)) void fetchStatus();
          }
        })
        .catch((failure: unknown) => !controller.signal.aborted && setLogsError(String(failure)));
    },
    [fetchStatus],
  );

  const subscribeToTerminalLogs = useCallback((taskId: string) => {
    terminalStream.current?.abort();
    const controller = new AbortController();
    terminalStream.current = controller;
    setTerminalLogs([]);
    setTerminalLogsError(null);
    setTerminalLogsStopped(false);
    const append = batchedAppender<string>((batch) => {
      if (!controller.signal.aborted) setTerminalLogs((current) => current.concat(batch));
    });
    void tavrixService
      .subscribeTerminalLogs(
        taskId,
        {
          onLog: (line) => {
            if (!isRunRecordText(line)) append(line);
          },
          onDone: () => void fetchStatus(),
          onError: (failure) => !controller.signal.aborted && setTerminalLogsError(failure.message || 'stream failed'),
        },
        controller.signal,
      )
      .then((result) => {
        if (!controller.signal.aborted && result?.outcome === 'ended' && !result.doneReceived) setTerminalLogsStopped(true);
      })
      .catch((failure: unknown) => !controller.signal.aborted && setTerminalLogsError(String(failure)));
  }, [fetchStatus]);

  const updatePlan = useCallback(
    async (plan: string) => {
      const taskId = workflow?.planTask?.id;
      if (!taskId) throw new Error('Plan task not found');
      await tavrixService.updatePlan(taskId, { plan });
      setWorkflow((current) => (current ? { ...current, plan } : current));
    },
    [workflow?.planTask?.id],
  );

  const startExperiment = useCallback(
    async (record: StartRecord) => {
      const id = idRef.current;
      if (!id) throw new Error('Workflow not found');
      const answer = await tavrixService.startReproduction(id, { ...record });
      previous.current = { ...previous.current, runStatus: undefined };
      setPollRound((value) => value + 1);
      return answer;
    },
    [],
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
    setPollRound((value) => value + 1);
  }, [workflow?.runTask?.id, fetchStatus]);

  const resetForRetry = useCallback(() => {
    logStream.current?.abort();
    terminalStream.current?.abort();
    setLogs([]);
    setTerminalLogs([]);
    setLogsError(null);
    setTerminalLogsError(null);
    setLogsStopped(false);
    setTerminalLogsStopped(false);
    previous.current = { ...previous.current, runStatus: undefined };
  }, []);

  return {
    workflow,
    loading,
    error,
    logs,
    terminalLogs,
    logsError,
    terminalLogsError,
    logsStopped,
    terminalLogsStopped,
    updatePlan,
    startExperiment,
    subscribeToLogs,
    subscribeToTerminalLogs,
    resetForRetry,
    pauseTask,
    resumeExperiment,
    refreshStatus: fetchStatus,
  };
}
