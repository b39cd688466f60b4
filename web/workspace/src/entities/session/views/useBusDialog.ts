// Opens a dialog on an event-bus event, at most once per second (the first event wins), so a
// double click opens it once.
import { useEffect, useRef } from 'react';

import { getGlobalEventBus } from '../../../lib/eventBus';
import { throttle } from '../../../utils/throttle';

export const DIALOG_EVENT_WAIT_MS = 1000;

export function useBusDialog<T>(event: string, onEvent: (payload: T) => void): void {
  const latest = useRef(onEvent);
  latest.current = onEvent;
  useEffect(() => {
    const handle = throttle((payload: T) => latest.current(payload), DIALOG_EVENT_WAIT_MS, { trailing: false });
    const subscription = getGlobalEventBus().subscribe(event, handle as (payload: unknown) => void);
    return () => {
      handle.cancel();
      subscription.unsubscribe();
    };
  }, [event]);
}
