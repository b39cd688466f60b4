// Loads one agent workflow and, while it is still going, asks for it again every 5 s. `retry` loads
// it from scratch (the screens start over); `refresh` asks again while the shown workflow stays, so
// its conversation and chosen tabs stay as they are.
import { useCallback, useEffect, useRef, useState } from 'react';

import { inspirationService, type InspirationWorkflow } from '../../../api/services';
import { useAppDispatch } from '../../../store/hooks';
import { withSessionRefresh } from '../../../entities/user';

export const WORKFLOW_POLL_INTERVAL = 5_000;
/** A run in one of these states has ended: it is not asked for again, and its stream's end is expected. */
export const SETTLED = ['done', 'failed', 'paused'];

/** Whether a failure's JSON message says the workflow does not exist. */
export function isNotFoundError(error: unknown): boolean {
  const text = error instanceof Error ? error.message : '';
  try {
    const parsed = JSON.parse(text) as { code?: unknown; httpStatus?: unknown };
    return parsed?.code === 404 || parsed?.httpStatus === 404;
  } catch {
    return false;
  }
}

export function useInspirationWorkflow(id: string | undefined) {
  const dispatch = useAppDispatch();
  const [workflow, setWorkflow] = useState<InspirationWorkflow | null>(null);
  const [loading, setLoading] = useState(false);
  const [failure, setFailure] = useState<'notFound' | 'failed' | null>(null);
  const [attempt, setAttempt] = useState(0);
  const [refreshes, setRefreshes] = useState(0);
  const current = useRef(id);
  current.current = id;
  const loaded = useRef('');

  useEffect(() => {
    const key = `${id ?? ''}\n${attempt}`;
    const fresh = loaded.current !== key;
    loaded.current = key;
    if (fresh) {
      setWorkflow(null);
      setFailure(null);
    }
    if (!id) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let stopped = false;

    const fetchOnce = async (silent: boolean) => {
      if (!silent) setLoading(true);
      try {
        const record = await withSessionRefresh(dispatch, () => inspirationService.getWorkflowDetail(id));
        if (stopped || current.current !== id) return;
        setWorkflow(record);
        if (!SETTLED.includes(String(record.status))) timer = setTimeout(() => void fetchOnce(true), WORKFLOW_POLL_INTERVAL);
      } catch (error) {
        if (stopped || current.current !== id) return;
        if (!silent) setFailure(isNotFoundError(error) ? 'notFound' : 'failed');
        else timer = setTimeout(() => void fetchOnce(true), WORKFLOW_POLL_INTERVAL);
      } finally {
        if (!silent && !stopped) setLoading(false);
      }
    };
    void fetchOnce(!fresh);
    return () => {
      stopped = true;
      if (timer) clearTimeout(timer);
    };
  }, [id, attempt, refreshes, dispatch]);

  const retry = useCallback(() => setAttempt((value) => value + 1), []);
  const refresh = useCallback(() => setRefreshes((value) => value + 1), []);
  return { workflow, loading, failure, retry, refresh };
}
