// Follows one idea workflow until its plan is done: the workflow every 5 s, the estimated
// progress every 1.5 s (kept in the progress cache so a return picks it up).
import { useEffect, useRef, useState } from 'react';

import { useAppDispatch } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import { getWorkflow, type IdeaWorkflow } from '../discoveryThunks';
import { estimateProgress, newProgressEntry, readProgressCache, type ProgressEntry } from '../ideaDiscovery';

export const IDEA_POLL_INTERVAL = 5_000;
export const PROGRESS_TICK = 1_500;

export function useIdeaWorkflow(workflowId: string | undefined) {
  const dispatch = useAppDispatch();
  const [workflow, setWorkflow] = useState<IdeaWorkflow | null>(null);
  const [result, setResult] = useState<IdeaWorkflow | null>(null);
  const [waiting, setWaiting] = useState(false);
  const [progress, setProgress] = useState(0);
  const shown = useRef(0);

  const raise = (value: number) => {
    shown.current = Math.max(shown.current, value);
    setProgress(shown.current);
  };

  useEffect(() => {
    setWorkflow(null);
    setResult(null);
    shown.current = 0;
    setProgress(0);
    if (!workflowId) {
      setWaiting(false);
      return;
    }
    setWaiting(true);
    const writeProgressEntry = (id: string, entry: ProgressEntry | null) => dispatch(storedKeyActions.ideaProgress({ id, entry }));
    const cached = readProgressCache()[workflowId];
    if (cached) raise(estimateProgress(cached, Date.now()));

    let stopped = false;
    let pollTimer: ReturnType<typeof setTimeout> | undefined;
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

    const poll = async () => {
      const action = await dispatch(getWorkflow(workflowId));
      if (stopped) return;
      if (!getWorkflow.fulfilled.match(action)) {
        pollTimer = setTimeout(() => void poll(), IDEA_POLL_INTERVAL);
        return;
      }
      const record = action.payload ?? {};
      if (record.planStatus === 'done') {
        writeProgressEntry(workflowId, null);
        stopTicks();
        raise(100);
        setResult(record);
        setWorkflow(record);
        setWaiting(false);
        return;
      }
      if (!record.workflowId) {
        writeProgressEntry(workflowId, null);
        stopTicks();
        setWaiting(false);
        return;
      }
      setWorkflow(record);
      if (record.planStatus === 'pending' || record.planStatus === 'running') {
        if (!readProgressCache()[workflowId]) writeProgressEntry(workflowId, newProgressEntry(Date.now()));
        pollTimer = setTimeout(() => void poll(), IDEA_POLL_INTERVAL);
      } else {
        stopTicks();
        setWaiting(false);
      }
    };
    void poll();

    return () => {
      stopped = true;
      if (pollTimer) clearTimeout(pollTimer);
      stopTicks();
    };
  }, [workflowId, dispatch]);

  return { workflow, result, waiting, progress };
}
