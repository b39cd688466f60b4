// The narrow layout's share button: it can be dragged along the page's edge; a press that moves
// less than 2 px is a click, which shares the session once the run is over.
import { ShareAltOutlined } from '@ant-design/icons';
import { Tooltip } from 'antd';
import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppSelector } from '../../../store/hooks';
import { chatSelectors, TaskStatus } from '../../../entities/chat';
import { useShareSearchSession } from '../../shared/hooks/useShareSearchSession';
import { ShareLinkModal } from '../../shared/views/ShareLinkModal';

export const MIN_TOP_PX = 72;
export const MIN_RIGHT_PX = 16;
const CLICK_SLOP_PX = 2;
const SHARE_DEBOUNCE_MS = 500;

export type FloatingShareAction = 'share' | 'tooltip' | 'none';

/** What a click does: explain while the run goes on, share once it has a verified paper. */
export function floatingShareAction(running: boolean, hasVerification: boolean): FloatingShareAction {
  if (running) return 'tooltip';
  return hasVerification ? 'share' : 'none';
}

/** The button's place after a drag, kept inside the page and clear of the header and the edge. */
export function clampPosition(top: number, right: number, viewport: { width: number; height: number }, size = 40) {
  return {
    top: Math.min(Math.max(top, MIN_TOP_PX), Math.max(MIN_TOP_PX, viewport.height - size)),
    right: Math.min(Math.max(right, MIN_RIGHT_PX), Math.max(MIN_RIGHT_PX, viewport.width - size)),
  };
}

export function FloatingShare() {
  const { t, i18n } = useTranslation();
  const taskStatus = useAppSelector(chatSelectors.getTaskStatus);
  const hasVerification = useAppSelector(chatSelectors.hasVerificationRounds());
  const { handleShareClick, shareLoading, shareResult } = useShareSearchSession();
  const [position, setPosition] = useState({ top: 160, right: MIN_RIGHT_PX });
  const [tip, setTip] = useState(false);
  const [shareOpen, setShareOpen] = useState(false);
  const drag = useRef<{ x: number; y: number; top: number; right: number; moved: number } | null>(null);
  const debounce = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(debounce.current), []);

  const click = () => {
    const action = floatingShareAction(taskStatus === TaskStatus.IN_PROGRESS, hasVerification);
    setTip(action === 'tooltip');
    if (action !== 'share') return;
    clearTimeout(debounce.current);
    debounce.current = setTimeout(() => {
      setShareOpen(true);
      void handleShareClick();
    }, SHARE_DEBOUNCE_MS);
  };

  const onPointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    drag.current = { x: event.clientX, y: event.clientY, ...position, moved: 0 };
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const start = drag.current;
    if (!start) return;
    const dx = event.clientX - start.x;
    const dy = event.clientY - start.y;
    start.moved = Math.max(start.moved, Math.hypot(dx, dy));
    setPosition(clampPosition(start.top + dy, start.right - dx, { width: window.innerWidth, height: window.innerHeight }));
  };
  const onPointerUp = () => {
    const start = drag.current;
    drag.current = null;
    if (start && start.moved < CLICK_SLOP_PX) click();
  };

  return (
    <>
      <Tooltip open={tip} title={t('share.tooltip.searching')} onOpenChange={(open) => !open && setTip(false)}>
        <button
          type="button"
          className="tsr-floating-share"
          aria-label={t('search.aria.share')}
          style={{ top: position.top, right: position.right }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onKeyDown={(event) => {
            if (event.key === 'Enter' || event.key === ' ') {
              event.preventDefault();
              click();
            }
          }}
        >
          <ShareAltOutlined />
        </button>
      </Tooltip>
      <ShareLinkModal currentLang={i18n.language} open={shareOpen && (shareLoading || !!shareResult)} onClose={() => setShareOpen(false)} />
    </>
  );
}
