// The kit's popover that also closes on a press elsewhere (mouse, finger or pen) and when the page
// or a box around its trigger scrolls.
import { Popover as KitPopover, type PopoverProps as KitPopoverProps } from 'antd';
import { useEffect, useId, useRef, useState } from 'react';

import './popover.css';

export type PopoverProps = KitPopoverProps & {
  /** Whether a scroll that moves the trigger closes an open popover (default true). */
  hideOnScroll?: boolean;
  visible?: boolean;
  onVisibleChange?: (visible: boolean) => void;
};

const CAPTURE = { capture: true } as const;
const CAPTURE_PASSIVE = { capture: true, passive: true } as const;

export function Popover(props: PopoverProps) {
  const { hideOnScroll = true, open, visible, onOpenChange, onVisibleChange, classNames, ...rest } = props;
  const controlledKey = 'open' in props && open !== undefined ? 'open' : 'visible' in props && visible !== undefined ? 'visible' : null;
  const [own, setOwn] = useState(false);
  const shown = controlledKey === 'open' ? !!open : controlledKey === 'visible' ? !!visible : own;
  const trigger = useRef<HTMLDivElement>(null);
  // Each popover finds its own overlay: with several on a page (a menu per list row), the first
  // overlay of the document is usually another one's.
  const overlayClass = `popover-wrapper--${useId().replace(/[^a-zA-Z0-9_-]/g, '')}`;
  const latest = useRef({ shown, controlledKey, onOpenChange, onVisibleChange, hideOnScroll, overlayClass });
  latest.current = { shown, controlledKey, onOpenChange, onVisibleChange, hideOnScroll, overlayClass };
  // One function for the kit's requests and the listeners: it reads the latest properties.
  const change = useRef((next: boolean) => {
    if (!latest.current.controlledKey) setOwn(next);
    latest.current.onOpenChange?.(next);
    latest.current.onVisibleChange?.(next);
  }).current;

  useEffect(() => {
    const overlay = () => document.getElementsByClassName(latest.current.overlayClass)[0];
    const closeIfOutside = (event: Event) => {
      if (!latest.current.shown) return;
      const target = event.target as Node | null;
      if (target && (overlay()?.contains(target) || trigger.current?.contains(target))) return;
      change(false);
    };
    // A scroll closes the popover when it moves the trigger (the page, or a box that holds the
    // trigger), since the overlay would no longer stand by it. Scrolling inside the overlay, or a
    // list elsewhere that follows its own content (a streaming answer), leaves it open.
    const closeOnScroll = (event: Event) => {
      if (!latest.current.shown || !latest.current.hideOnScroll) return;
      const scrolled = event.target;
      const anchor = trigger.current;
      // The page's own scroll comes from the document (or the window), which is no element.
      const movesTrigger = !(scrolled instanceof Element) || (!!anchor && scrolled.contains(anchor));
      if (movesTrigger) change(false);
    };
    document.addEventListener('pointerdown', closeIfOutside, CAPTURE);
    document.addEventListener('touchstart', closeIfOutside, CAPTURE_PASSIVE);
    window.addEventListener('scroll', closeOnScroll, CAPTURE_PASSIVE);
    return () => {
      document.removeEventListener('pointerdown', closeIfOutside, CAPTURE);
      document.removeEventListener('touchstart', closeIfOutside, CAPTURE_PASSIVE);
      window.removeEventListener('scroll', closeOnScroll, CAPTURE);
    };
  }, [change]);

  // The kit of this version knows only "open"; a caller's "visible" is mapped onto it. The overlay
  // stands 4 px below a trigger it opens under; opened above or beside it, the kit's own gap holds
  // (4 px downwards there would lay the overlay over the trigger).
  const below = String(rest.placement ?? 'bottom').startsWith('bottom');
  return (
    <div className="popover-trigger" ref={trigger}>
      <KitPopover
        arrow={false}
        placement="bottom"
        align={below ? { offset: [0, 4] } : undefined}
        open={shown}
        onOpenChange={change}
        {...rest}
        classNames={{ ...classNames, root: ['popover-wrapper', overlayClass, classNames?.root].filter(Boolean).join(' ') }}
      />
    </div>
  );
}
