// Where the reader's pages stand in its scrolled list: which pages are in view (and so drawn),
// the page at the top third of the view, the zoom (which keeps that page where it was), and the
// first scroll when a document opens: to the passage's page, else the chunk's page, else the top.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

import { DEFAULT_ZOOM, clampZoom, holderAt, pagesInRange, scaleOf, type HolderBox } from '../readerModel';
import type { OpenPdf } from './usePdfDocument';

const holdersOf = (container: HTMLElement) => Array.from(container.querySelectorAll<HTMLElement>('.tsr-reader__page'));
const boxOf = (holder: HTMLElement): HolderBox => ({ top: holder.offsetTop, height: holder.offsetHeight });
const holderOf = (container: HTMLElement | null | undefined, number: number) =>
  container?.querySelector<HTMLElement>(`.tsr-reader__page[data-page="${number}"]`) ?? null;

interface PageViewOptions {
  pdf: OpenPdf | null;
  passagePage: number | null;
  /** The page to show first when no passage is selected (a chunk's page). */
  startPage: number | null;
  from: string | null;
  to: string | null;
  setRange: (update: (current: [number, number]) => [number, number]) => void;
}

export interface PageView {
  /** The page at the top third of the view. */
  page: number;
  zoom: number;
  scale: number;
  updateView: () => void;
  changeZoom: (step: number) => void;
}

export function usePageView(pagesRef: RefObject<HTMLDivElement | null>, { pdf, passagePage, startPage, from, to, setRange }: PageViewOptions): PageView {
  const [page, setPage] = useState(1);
  const [zoom, setZoom] = useState(DEFAULT_ZOOM);
  const scale = scaleOf(zoom);
  // The page kept in place across a zoom: its number and how far into it the view's top was.
  const anchor = useRef<{ page: number; into: number } | null>(null);

  const updateView = useCallback(() => {
    const container = pagesRef.current;
    if (!container) return;
    const holders = holdersOf(container);
    const boxes = holders.map(boxOf);
    const next = pagesInRange(boxes, container.scrollTop, container.clientHeight);
    if (next) setRange((current) => (current[0] === next[0] && current[1] === next[1] ? current : next));
    const current = holders[holderAt(boxes, container.scrollTop + container.clientHeight / 3)];
    if (current) setPage(Number(current.dataset.page));
  }, [pagesRef, setRange]);

  const scrollToPage = useCallback(
    (number: number) => {
      const holder = holderOf(pagesRef.current, number);
      if (!holder || !pagesRef.current) return;
      pagesRef.current.scrollTop = holder.offsetTop;
      updateView();
    },
    [pagesRef, updateView],
  );

  // Opening: the passage's page, else the chunk's page, else the top.
  useLayoutEffect(() => {
    if (!pdf || pdf.reopened) return;
    const target = passagePage ?? (from && to ? null : startPage);
    if (target !== null) scrollToPage(target);
    else updateView();
  }, [pdf, passagePage, startPage, from, to, scrollToPage, updateView]);

  // A zoom keeps the page at the top of the view where it was.
  useLayoutEffect(() => {
    const container = pagesRef.current;
    const kept = anchor.current;
    anchor.current = null;
    if (!container || !kept) return;
    const holder = holderOf(container, kept.page);
    if (holder) container.scrollTop = holder.offsetTop + kept.into * holder.offsetHeight;
    updateView();
  }, [pagesRef, scale, updateView]);

  useEffect(() => {
    const container = pagesRef.current;
    if (!container || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => updateView());
    observer.observe(container);
    return () => observer.disconnect();
  }, [pagesRef, pdf, updateView]);

  const changeZoom = (step: number) => {
    const container = pagesRef.current;
    const holder = holderOf(container, page);
    if (container && holder && holder.offsetHeight > 0) {
      anchor.current = { page, into: (container.scrollTop - holder.offsetTop) / holder.offsetHeight };
    }
    setZoom(clampZoom(step));
  };

  return { page, zoom, scale, updateView, changeZoom };
}
