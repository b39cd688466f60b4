// Status rounds for a project's experiments: every pending workflow is asked in parallel each
// round; finished ones drop out, failed requests stay pending, and rounds stop when none remain.
import { useEffect, useState } from 'react';

import { tavrixService } from '../../../api/services';

export const POLL_INTERVAL = 15_000;
export const TERMINAL_STATUSES = ['done', 'failed', 'paused'];

export interface ExperimentStatus {
  status: string;
  papers: number;
}

export function useExperimentStatuses(experimentIds: string[]) {
  const [statuses, setStatuses] = useState<Record<string, ExperimentStatus>>({});
  // The rounds start over only when the list of ids changes, not when an equal list is passed again.
  const key = JSON.stringify(experimentIds);

  useEffect(() => {
    let pending = [...new Set(JSON.parse(key) as string[])];
    let timer: ReturnType<typeof setTimeout> | undefined;
    let stopped = false;

    const round = async () => {
      const answers = await Promise.allSettled(pending.map((id) => tavrixService.getWorkflowStatus(id)));
      if (stopped) return;
      const update: Record<string, ExperimentStatus> = {};
      const still: string[] = [];
      answers.forEach((answer, index) => {
        const id = pending[index];
        if (answer.status === 'rejected') {
          still.push(id);
          return;
        }
        const workflow = (answer.value ?? {}) as { runStatus?: string; documentUrls?: unknown[] };
        const status = workflow.runStatus || 'pending';
        update[id] = { status, papers: Array.isArray(workflow.documentUrls) ? workflow.documentUrls.length : 0 };
        if (!TERMINAL_STATUSES.includes(status)) still.push(id);
      });
      setStatuses((current) => ({ ...current, ...update }));
      pending = still;
      if (pending.length > 0) timer = setTimeout(() => void round(), POLL_INTERVAL);
    };

    if (pending.length > 0) void round();
    return () => {
      stopped = true;
      if (timer) clearTimeout(timer);
    };
  }, [key]);

  return statuses;
}
