// The two streams of a workflow's run task: the activity entries and the terminal lines. What
// arrived stays when a stream stops; a new subscription (or a retry) starts from nothing.
import { useCallback, useEffect, useRef, useState } from 'react';

import { STREAM_IDLE_MESSAGE } from '../../../api';
import { isRunRecordEntry, tavrixService } from '../../../api/services';
import { isRunRecordText } from '../../../api/streamEvents';
import type { ActivityEntry } from '../tavrixLogic';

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

/**
 * `fetchStatus` asks for the workflow's record again (a task update, a stream's end); `runEnded`
 * tells whether the last record had the run ended.
 */
export function useRunStreams(fetchStatus: () => unknown, runEnded: () => boolean) {
  const [logs, setLogs] = useState<ActivityEntry[]>([]);
  const [terminalLogs, setTerminalLogs] = useState<string[]>([]);
  const [logsError, setLogsError] = useState<string | null>(null);
  const [terminalLogsError, setTerminalLogsError] = useState<string | null>(null);
  // A stream that ended without its end record (or stopped delivering): what arrived stays, and
  // the page tells the user it stopped unless the run had ended anyway.
  const [logsStopped, setLogsStopped] = useState(false);
  const [terminalLogsStopped, setTerminalLogsStopped] = useState(false);
  const logStream = useRef<AbortController | null>(null);
  const terminalStream = useRef<AbortController | null>(null);

  useEffect(
    () => () => {
      logStream.current?.abort();
      terminalStream.current?.abort();
    },
    [],
  );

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
            if (!runEnded()) void fetchStatus();
          }
        })
        .catch((failure: unknown) => !controller.signal.aborted && setLogsError(String(failure)));
    },
    [fetchStatus, runEnded],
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

  const reset = useCallback(() => {
    logStream.current?.abort();
    terminalStream.current?.abort();
    setLogs([]);
    setTerminalLogs([]);
    setLogsError(null);
    setTerminalLogsError(null);
    setLogsStopped(false);
    setTerminalLogsStopped(false);
  }, []);

  return {
    logs,
    terminalLogs,
    logsError,
    terminalLogsError,
    logsStopped,
    terminalLogsStopped,
    subscribeToLogs,
    subscribeToTerminalLogs,
    reset,
  };
}
