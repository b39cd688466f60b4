// Mounted once at the root: in the desktop it runs the automatic update checks and answers the
// shell's "Check for Updates" menu event with a manual flow, both with its own toasts.
import { message } from 'antd';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { isDesktopRuntime, listenDesktopEvent, type Unlisten } from '@tessarka/common/desktop';
import {
  MENU_EVENT_CHECK_FOR_UPDATES,
  registerAutomaticCheckRunner,
  runDesktopUpdateFlow,
  unregisterAutomaticCheckRunner,
} from './updateFlow';

let nextRunnerId = 0;

export function DesktopUpdaterBridge() {
  const [messageApi, holder] = message.useMessage();
  const { t } = useTranslation();
  const latest = useRef({ messageApi, t });
  latest.current = { messageApi, t };

  useEffect(() => {
    if (!isDesktopRuntime()) return undefined;
    let active = true;
    let unlisten: Unlisten | null = null;
    listenDesktopEvent(MENU_EVENT_CHECK_FOR_UPDATES, () => {
      void runDesktopUpdateFlow({ ...latest.current, mode: 'manual' });
    })
      .then((off) => {
        // A registration that completes after unmounting is undone at once.
        if (active) unlisten = off;
        else off();
      })
      .catch((error: unknown) => console.warn('[updater-ui] menu event listener failed', error));

    nextRunnerId += 1;
    const id = `desktop-updater-${nextRunnerId}-${Date.now()}`;
    registerAutomaticCheckRunner(id, () => runDesktopUpdateFlow({ ...latest.current, mode: 'automatic' }));
    return () => {
      active = false;
      unlisten?.();
      unregisterAutomaticCheckRunner(id);
    };
  }, []);

  return <>{holder}</>;
}
