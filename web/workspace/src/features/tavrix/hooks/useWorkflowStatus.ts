// A reproduction workflow's record: polled every TIME_DELAY until its run ends, again after a start
// or resume; the page's callbacks hear when the plan, the GPU and the run become ready.
import { useCallback, useEffect, useRef, useState } from 'react';

import { tavrixService } from '../../../api/services';
import { useAppDispatch } from '../../../store/hooks';
import { withSessionRefresh } from '../../../entities/user';
import type { RunStatus, TavrixWorkflow } from '../tavrixLogic';

export const TIME_DELAY = 10_000;

export const runEnded = (status: RunStatus | undefined) => status === 'done' || status === 'failed';

export interface StatusCallbacks {
  onPlanReady?: (plan: string) => void;
  onGpuReady?: () => void;
  onRunStart?: () => void;
}

export function useWorkflowStatus(workflowId: string | undefined, { onPlanReady, onGpuReady, onRunStart }: StatusCallbacks) {
  const dispatch = useAppDispatch();
  const [workflow, setWorkflow] = useState<TavrixWorkflow | null>(null);
  const [loading, setLoading] = useState(Boolean(workflowId));
  const [error, setError] = useState<string | null>(null);
  // Bumped by a start or resume: polling that stopped at an ended run begins again.
  const [pollRound, setPollRound] = useState(0);

  const callbacks = useRef({ onPlanReady, onGpuReady, onRunStart });
  callbacks.current = { onPlanReady, onGpuReady, onRunStart };
  const previous = useRef<{ planStatus?: unknown; gpuStatus?: unknown; runStatus?: unknown }>({});
  const loadedOnce = useRef(false);
  const live = useRef(true);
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

  return {
    workflow,
    setWorkflow,
    loading,
    error,
    fetchStatus,
    idRef,
    /** The run's status is forgotten, so the next record that has it running counts as a start. */
    forgetRunStatus: useCallback(() => {
      previous.current = { ...previous.current, runStatus: undefined };
    }, []),
    runHasEnded: useCallback(() => runEnded(previous.current.runStatus as RunStatus | undefined), []),
    pollAgain: useCallback(() => setPollRound((value) => value + 1), []),
  };
}
