// The kit's popover that also closes on a pointer elsewhere and on scrolling.
import { Popover as KitPopover, type PopoverProps as KitPopoverProps } from 'antd';
import { useEffect, useRef, useState } from 'react';

export type PopoverProps = KitPopoverProps & {
  hideOnScroll?: boolean;
  visible?: boolean;
  onVisibleChange?: (visible: boolean) => void;
};

export function Popover(props: PopoverProps) {
  const { hideOnScroll = true, open, visible, onOpenChange, onVisibleChange, ...rest } = props;
  const controlledKey = 'open' in props && open !== undefined ? 'open' : 'visible' in props && visible !== undefined ? 'visible' : null;
  const [own, setOwn] = useState(false);
  const shown = controlledKey === 'open' ? !!open : controlledKey === 'visible' ? !!visible : own;
  const trigger = useRef<HTMLDivElement>(null);
  const latest = useRef({ shown, controlledKey, onOpenChange, onVisibleChange });
  latest.current = { shown, controlledKey, onOpenChange, onVisibleChange };

  const change = (next: boolean) => {
    if (!latest.current.controlledKey) setOwn(next);
    latest.current.onOpenChange?.(next);
    latest.current.onVisibleChange?.(next);
  };

  useEffect(() => {
    const closeIfOutside = (event: Event) => {
      if (!latest.current.shown) return;
      const target = event.target as Node | null;
      const overlay = document.getElementsByClassName('popover-wrapper')[0];
      if (target && (overlay?.contains(target) || trigger.current?.contains(target))) return;
      change(false);
    };
    const closeOnScroll = () => {
      if (latest.current.shown && hideOnScroll) change(false);
    };
    document.addEventListener('pointerdown', closeIfOutside, true);
    document.addEventListener('touchstart', closeIfOutside, true);
    window.addEventListener('scroll', closeOnScroll, { capture: true, passive: true });
    return () => {
      document.removeEventListener('pointerdown', closeIfOutside, true);
      document.removeEventListener('touchstart', closeIfOutside, true);
      window.removeEventListener('scroll', closeOnScroll, { capture: true });
    };
    // The listeners read the latest state through the ref.
  }, [hideOnScroll]);

  // The kit of this version knows only "open"; a caller's "visible" is mapped onto it.
  const stateProp = { open: shown };
  return (
    <div className="popover-trigger" ref={trigger}>
      <KitPopover
        arrow={false}
        placement="bottom"
        align={{ offset: [0, 4] }}
        overlayClassName="popover-wrapper"
        {...stateProp}
        onOpenChange={change}
        {...rest}
      />
    </div>
  );
}
