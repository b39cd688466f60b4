// Status icons beside the panel's stages, joined by a line; positions follow the anchors.
import { CheckCircleFilled, ClockCircleOutlined, LoadingOutlined } from '@ant-design/icons';
import { useEffect, useLayoutEffect, useState, type ComponentType, type RefObject } from 'react';

import { useEffectEvent } from '../../../lib/useEffectEvent';
import type { StageStatus } from '../taskModel';

export interface IconPoint {
  key: string;
  ref: RefObject<HTMLElement>;
  status: StageStatus;
  visible?: boolean;
}

export interface VerticalConnectedIconsProps {
  containerRef: RefObject<HTMLElement>;
  points: IconPoint[];
  Icon?: ComponentType;
  LoadingIcon?: ComponentType;
  PendingIcon?: ComponentType;
  className?: string;
  lineClassName?: string;
}

const ICON_SIZE = 16;
const GAP = 4;
const OFFSET = 3;

interface Placed {
  key: string;
  top: number;
  status: StageStatus;
}

/** Icon tops relative to the container, ordered; segments between consecutive icons. */
export function layoutIcons(
  points: { key: string; status: StageStatus; top: number | null; visible?: boolean }[],
): { icons: Placed[]; segments: { top: number; height: number; loading: boolean }[] } {
  const icons = points
    .filter((p) => p.visible !== false && p.top !== null)
    .map((p) => ({ key: p.key, status: p.status, top: (p.top as number) + OFFSET }))
    .sort((a, b) => a.top - b.top);
  const segments = [];
  for (let i = 1; i < icons.length; i += 1) {
    const top = icons[i - 1].top + ICON_SIZE + GAP;
    const height = icons[i].top - GAP - top;
    if (height > 0) segments.push({ top, height, loading: icons[i - 1].status === 'loading' || icons[i].status === 'loading' });
  }
  return { icons, segments };
}

export function VerticalConnectedIcons({
  containerRef,
  points,
  Icon = CheckCircleFilled,
  LoadingIcon = LoadingOutlined,
  PendingIcon = ClockCircleOutlined,
  className,
  lineClassName,
}: VerticalConnectedIconsProps) {
  const [layout, setLayout] = useState<ReturnType<typeof layoutIcons>>({ icons: [], segments: [] });
  // The points come as a new list each render: a change in their keys, statuses or visibility is
  // what measures again and observes their anchors anew; scrolls and resizes measure in between.
  const statusKey = points.map((p) => `${p.key}:${p.status}:${p.visible !== false}`).join('|');

  const measure = useEffectEvent(() => {
    const container = containerRef.current;
    if (!container) return;
    const base = container.getBoundingClientRect().top;
    setLayout(
      layoutIcons(
        points.map((p) => ({
          key: p.key,
          status: p.status,
          visible: p.visible,
          top: p.ref.current ? p.ref.current.getBoundingClientRect().top - base + container.scrollTop : null,
        })),
      ),
    );
  });
  const anchors = useEffectEvent(() => points.flatMap((p) => (p.ref.current ? [p.ref.current] : [])));

  useLayoutEffect(() => measure(), [containerRef, measure, statusKey]);
  useEffect(() => {
    const container = containerRef.current;
    window.addEventListener('resize', measure);
    container?.addEventListener('scroll', measure, { passive: true });
    container?.addEventListener('transitionend', measure);
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(() => measure()) : null;
    if (container) observer?.observe(container);
    for (const anchor of anchors()) observer?.observe(anchor);
    const mutations = typeof MutationObserver === 'function' ? new MutationObserver(() => measure()) : null;
    if (container) mutations?.observe(container, { childList: true, subtree: true });
    return () => {
      window.removeEventListener('resize', measure);
      container?.removeEventListener('scroll', measure);
      container?.removeEventListener('transitionend', measure);
      observer?.disconnect();
      mutations?.disconnect();
    };
  }, [containerRef, measure, anchors, statusKey]);

  return (
    <div className={`tsr-connected-icons${className ? ` ${className}` : ''}`} aria-hidden="true">
      {layout.segments.map((s, i) => (
        <span
          key={i}
          className={`tsr-connected-icons__line${s.loading ? ' tsr-connected-icons__line--loading' : ''}${lineClassName ? ` ${lineClassName}` : ''}`}
          style={{ top: s.top, height: s.height }}
        />
      ))}
      {layout.icons.map((icon) => (
        <span key={icon.key} className={`tsr-connected-icons__icon tsr-connected-icons__icon--${icon.status}`} style={{ top: icon.top }}>
          {icon.status === 'done' ? <Icon /> : icon.status === 'loading' ? <LoadingIcon /> : <PendingIcon />}
        </span>
      ))}
    </div>
  );
}
