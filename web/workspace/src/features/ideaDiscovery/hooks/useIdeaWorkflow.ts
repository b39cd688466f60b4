// Follows one idea workflow until its plan is done: the workflow every 5 s, the estimated
// progress every 1.5 s (kept in the progress cache so a return picks it up). A read that fails is
// told, and asked again later and later (the shared back-off) until an answer brings the 5 s pace
// back; once the session was refused it is not asked again.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useStore } from 'react-redux';

import { sessionRefused, withSessionRefresh, type WithUser } from '../../../entities/user';
import { startPoll, type Poll, type TryOutcome } from '../../../lib/backoff';
import { claimFailure } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import { getWorkflow, type IdeaWorkflow } from '../discoveryThunks';
import { estimateProgress, newProgressEntry, readProgressCache, type ProgressEntry } from '../ideaDiscovery';

export const IDEA_POLL_INTERVAL = 5_000;
export const PROGRESS_TICK = 1_500;

export function useIdeaWorkflow(workflowId: string | undefined) {
  const dispatch = useAppDispatch();
  const store = useStore<WithUser>();
  const [workflow, setWorkflow] = useState<IdeaWorkflow | null>(null);
  const [result, setResult] = useState<IdeaWorkflow | null>(null);
  const [waiting, setWaiting] = useState(false);
  const [progress, setProgress] = useState(0);
  // Loading: nothing is known of the workflow yet (no answer, and no progress kept from a start in
  // this browser, which stands for a run until the first answer). Failed: the last read failed.
  const [loading, setLoading] = useState(false);
  const [failed, setFailed] = useState(false);
  const shown = useRef(0);
  const poll = useRef<Poll | null>(null);

  const raise = (value: number) => {
    shown.current = Math.max(shown.current, value);
    setProgress(shown.current);
  };

  useEffect(() => {
    setWorkflow(null);
    setResult(null);
    setFailed(false);
    shown.current = 0;
    setProgress(0);
    if (!workflowId) {
      setWaiting(false);
      setLoading(false);
      return;
    }
    setWaiting(true);
    const writeProgressEntry = (id: string, entry: ProgressEntry | null) => dispatch(storedKeyActions.ideaProgress({ id, entry }));
    const cached = readProgressCache()[workflowId];
    if (cached) raise(estimateProgress(cached, Date.now()));
    setLoading(!cached);

    let stopped = false;
    let tickTimer: ReturnType<typeof setInterval> | undefined;
    const stopTicks = () => tickTimer && clearInterval(tickTimer);

    const tick = () => {
      const entry = readProgressCache()[workflowId];
      if (!entry) return;
      const value = estimateProgress(entry, Date.now());
      writeProgressEntry(workflowId, { ...entry, progress: value });
      raise(value);
    };
    tickTimer = setInterval(tick, PROGRESS_TICK);

    const read = async (failedBefore: number): Promise<TryOutcome> => {
      let record: IdeaWorkflow;
      try {
        record = (await withSessionRefresh(dispatch, () => dispatch(getWorkflow(workflowId)).unwrap())) ?? {};
      } catch (failure) {
        // The page shows the failed state; the window's notice told the first failure of the row.
        if (failedBefore > 0) claimFailure(failure);
        if (stopped) return 'stop';
        setFailed(true);
        return sessionRefused(failure, store.getState()) ? 'stop' : 'failed';
      }
      if (stopped) return 'stop';
      setFailed(false);
      setLoading(false);
      if (record.planStatus === 'done') {
        writeProgressEntry(workflowId, null);
        stopTicks();
        raise(100);
        setResult(record);
        setWorkflow(record);
        setWaiting(false);
        return 'stop';
      }
      if (!record.workflowId) {
        writeProgressEntry(workflowId, null);
        stopTicks();
        setWaiting(false);
        return 'stop';
      }
      setWorkflow(record);
      if (record.planStatus === 'pending' || record.planStatus === 'running') {
        if (!readProgressCache()[workflowId]) writeProgressEntry(workflowId, newProgressEntry(Date.now()));
        return 'answered';
      }
      stopTicks();
      setWaiting(false);
      return 'stop';
    };
    const running = startPoll(read, IDEA_POLL_INTERVAL);
    poll.current = running;

    return () => {
      stopped = true;
      running.stop();
      if (poll.current === running) poll.current = null;
      stopTicks();
    };
  }, [workflowId, dispatch, store]);

  /** The user's Retry after a failed read: asked at once, the page loading meanwhile. */
  const retry = useCallback(() => {
    setFailed(false);
    poll.current?.tryNow();
  }, []);

  return { workflow, result, waiting, progress, loading, failed, retry };
}
