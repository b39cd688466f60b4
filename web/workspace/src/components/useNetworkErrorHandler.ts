// Turns the request client's "NetworkError" events into toasts, one per two seconds at most. A
// failure whose screen tells the user itself is claimed by it (lib/failure.ts, `claimFailure`):
// the handler waits until the task that saw the failure has run, and shows only the notices that
// no one claimed, so one failure gives one notice.
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { captureAnalyticsEvent } from '../lib/analytics';
import { EVENT_BUS_KEY, getGlobalEventBus, type NetworkErrorPayload } from '../lib/eventBus';
import { takeFailureNotice } from '../lib/failure';
import { throttle } from '../utils/throttle';

export interface NoticeApi {
  error: (content: string) => unknown;
  warning: (content: string) => unknown;
}

export const NETWORK_ERROR_THROTTLE_MS = 2_000;

type Translate = (key: string, values?: Record<string, string | number>) => string;

export function noticeFor(
  { status, statusText }: NetworkErrorPayload,
  t: Translate,
  path: string,
): { kind: 'error' | 'warning'; text: string } | null {
  switch (status) {
    case 4031001:
      return { kind: 'error', text: t('common.notification.networkError403') };
    case 403:
      return { kind: 'warning', text: t('common.notification.networkError403') };
    case 429:
      return { kind: 'warning', text: t('common.notification.networkError429') };
    case 500:
      return { kind: 'error', text: t('common.notification.networkError500', { statusText, status }) };
    case 422:
      return { kind: 'error', text: t('common.notification.networkError422', { statusText, status }) };
    default:
      if (path === '/app/ai-feeds' || status === 401 || !statusText) return null;
      return { kind: 'error', text: t('common.notification.networkErrorStatus', { statusText, status }) };
  }
}

// Mounted handlers, oldest first. The layout and a screen inside it may both mount one; each event
// is told once, by the handler mounted last (the innermost screen's message holder).
const mounted: object[] = [];

export function useNetworkErrorHandler(messageApi: NoticeApi): void {
  const { t } = useTranslation();
  const latest = useRef({ messageApi, t });
  latest.current = { messageApi, t };
  const handle = useRef<((payload: NetworkErrorPayload) => void) | null>(null);
  handle.current ??= throttle(
    (payload: NetworkErrorPayload) => {
      const notice = noticeFor(payload, latest.current.t, window.location.pathname);
      if (payload.status === 500) {
        captureAnalyticsEvent('server_error', { status: payload.status, status_text: payload.statusText });
      }
      if (notice) latest.current.messageApi[notice.kind](notice.text);
    },
    NETWORK_ERROR_THROTTLE_MS,
    { trailing: false },
  );
  useEffect(() => {
    const self = {};
    const waiting = new Set<ReturnType<typeof setTimeout>>();
    mounted.push(self);
    const subscription = getGlobalEventBus().subscribe<NetworkErrorPayload>(EVENT_BUS_KEY.networkError, (payload) => {
      if (mounted[mounted.length - 1] !== self) return;
      const event = payload ?? { status: 0, statusText: '' };
      // The code that caught the failure runs in the same task as this event: it may claim it.
      const timer = setTimeout(() => {
        waiting.delete(timer);
        if (takeFailureNotice(event.notice)) handle.current?.(event);
      }, 0);
      waiting.add(timer);
    });
    return () => {
      subscription.unsubscribe();
      for (const timer of waiting) clearTimeout(timer);
      const at = mounted.indexOf(self);
      if (at >= 0) mounted.splice(at, 1);
    };
  }, []);
}
