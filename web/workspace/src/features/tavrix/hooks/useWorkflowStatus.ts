// A reproduction workflow's record: polled every TIME_DELAY until its run ends, again after a start
// or resume; the page's callbacks hear when the plan, the GPU and the run become ready. A failed
// read is asked again later and later (the shared back-off), and no more once the session was refused.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useStore } from 'react-redux';

import { tavrixService } from '../../../api/services';
import { startPoll, type TryOutcome } from '../../../lib/backoff';
import { claimFailure } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import { sessionRefused, withSessionRefresh, type WithUser } from '../../../entities/user';
import type { RunStatus, TavrixWorkflow } from '../tavrixLogic';

export const TIME_DELAY = 10_000;

export const runEnded = (status: RunStatus | undefined) => status === 'done' || status === 'failed';

export interface StatusCallbacks {
  onPlanReady?: (plan: string) => void;
  onGpuReady?: () => void;
  onRunStart?: () => void;
}

/** One read of the record: what it gave, and how the poll goes on from it. */
interface StatusRead {
  record: TavrixWorkflow | null;
  outcome: TryOutcome;
}

export function useWorkflowStatus(workflowId: string | undefined, { onPlanReady, onGpuReady, onRunStart }: StatusCallbacks) {
  const dispatch = useAppDispatch();
  const store = useStore<WithUser>();
  const [workflow, setWorkflow] = useState<TavrixWorkflow | null>(null);
  const [loading, setLoading] = useState(Boolean(workflowId));
  // The i18n key of the load's failure, or null.
  const [error, setError] = useState<string | null>(null);
  // Bumped by a start or resume, or by Retry: polling that stopped (an ended run, a refused
  // session) begins again.
  const [pollRound, setPollRound] = useState(0);
  // The loading state lasts until the next read of the poll has an outcome (at the start, after Retry).
  const awaitingRead = useRef(true);

  const callbacks = useRef({ onPlanReady, onGpuReady, onRunStart });
  callbacks.current = { onPlanReady, onGpuReady, onRunStart };
  const previous = useRef<{ planStatus?: unknown; gpuStatus?: unknown; runStatus?: unknown }>({});
  const loadedOnce = useRef(false);
  const live = useRef(true);
  const idRef = useRef(workflowId);
  idRef.current = workflowId;

  // `failedBefore`: the poll's tries before this one that failed in a row; the window's notice
  // told the first of them, so the later ones are not told again.
  const readStatus = useCallback(async (failedBefore = 0): Promise<StatusRead> => {
    const id = idRef.current;
    if (!id) return { record: null, outcome: 'stop' };
    try {
      const record = (await withSessionRefresh(dispatch, () => tavrixService.getWorkflowStatus(id))) as TavrixWorkflow;
      if (!live.current || idRef.current !== id) return { record: null, outcome: 'stop' };
      if (record?.workflowType !== 'tavrix') {
        setError('tavrix.detail.invalidType');
        setWorkflow(null);
        return { record: null, outcome: 'answered' };
      }
      loadedOnce.current = true;
      setError(null);
      setWorkflow(record);
      const before = previous.current;
      if (record.planStatus === 'done' && before.planStatus !== 'done' && record.plan) callbacks.current.onPlanReady?.(record.plan);
      if (record.gpuStatus === 'done' && before.gpuStatus !== 'done') callbacks.current.onGpuReady?.();
      if (record.runStatus === 'running' && before.runStatus !== 'running') callbacks.current.onRunStart?.();
      previous.current = { planStatus: record.planStatus, gpuStatus: record.gpuStatus, runStatus: record.runStatus };
      return { record, outcome: 'answered' };
    } catch (failure) {
      if (failedBefore > 0) claimFailure(failure);
      // Only a failure before the first answer is shown; a later one waits for the next round.
      if (live.current && !loadedOnce.current) setError('tavrix.detail.loadWorkflowFailed');
      return { record: null, outcome: sessionRefused(failure, store.getState()) ? 'stop' : 'failed' };
    }
  }, [dispatch, store]);

  const fetchStatus = useCallback(async () => (await readStatus()).record, [readStatus]);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  // A new workflow id starts from nothing.
  useEffect(() => {
    awaitingRead.current = true;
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
    let active = true;
    if (awaitingRead.current) setLoading(true);
    const running = startPoll(async (failedBefore) => {
      const { record, outcome } = await readStatus(failedBefore);
      if (!active) return 'stop';
      if (awaitingRead.current) {
        awaitingRead.current = false;
        setLoading(false);
      }
      if (outcome === 'answered' && record && runEnded(record.runStatus)) return 'stop';
      return outcome;
    }, TIME_DELAY);
    return () => {
      active = false;
      running.stop();
    };
  }, [workflowId, pollRound, readStatus]);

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
    /** The user's Retry after a failed first read: loading again, and the poll starts over at its pace. */
    retry: useCallback(() => {
      awaitingRead.current = true;
      setError(null);
      setLoading(true);
      setPollRound((value) => value + 1);
    }, []),
  };
}
