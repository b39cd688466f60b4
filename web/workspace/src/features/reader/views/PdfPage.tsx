// One drawn page of the reader: its canvas and text layer at the zoom's scale, with the quoted
// passage selected once the text is laid out.
import { useEffect, useRef } from 'react';

import type { PdfDocument, Pdfjs } from '../hooks/usePdfDocument';
import { findPassage } from '../passage';
import { canvasRatio, type PageSize } from '../readerModel';
import type { StallWatch } from '../stallWatch';

/** Selects the text of the text layer between two offsets of its joined text. */
function selectInLayer(layer: HTMLElement, start: number, end: number): boolean {
  const walker = document.createTreeWalker(layer, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  let offset = 0;
  let started = false;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const length = node.textContent?.length ?? 0;
    if (!started && start < offset + length) {
      range.setStart(node, start - offset);
      started = true;
    }
    if (started && end <= offset + length) {
      range.setEnd(node, end - offset);
      const selection = window.getSelection();
      selection?.removeAllRanges();
      selection?.addRange(range);
      (range.startContainer.parentElement ?? layer).scrollIntoView({ block: 'center' });
      return true;
    }
    offset += length;
  }
  return false;
}

/** What a page's drawing fails with when the browser gives it no canvas to draw on. */
class NoCanvasError extends Error {
  constructor() {
    super('no drawing context');
    this.name = 'NoCanvasError';
  }
}

export interface PdfPageProps {
  pdfjs: Pdfjs;
  doc: PdfDocument;
  number: number;
  scale: number;
  /** The quoted passage to select once this page's text is laid out. */
  selectFrom: string | null;
  selectTo: string | null;
  onSize: (number: number, size: PageSize) => void;
  onDrawn: () => void;
  /** The page could not be read or drawn (not called for a drawing this page stopped itself). */
  onFailed: (number: number, error: unknown) => void;
  /** Told while the page waits to be drawn, so a file that stops arriving fails it. */
  watch: StallWatch;
}

/**
 * One drawn page: its canvas and text layer at the zoom's scale. Leaving the drawn range unmounts
 * it, and the canvas gives back its pixels at once rather than when it is collected.
 */
export function PdfPage({ pdfjs, doc, number, scale, selectFrom, selectTo, onSize, onDrawn, onFailed, watch }: PdfPageProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const canvas = canvasRef.current;
    const layer = layerRef.current;
    if (!canvas || !layer) return;
    let cancelled = false;
    let render: { cancel: () => void } | null = null;
    let text: { cancel: () => void } | null = null;
    let loaded: { cleanup: () => boolean } | null = null;
    watch.wait(number);
    void (async () => {
      const pdfPage = await doc.getPage(number);
      loaded = pdfPage;
      if (cancelled) return;
      const base = pdfPage.getViewport({ scale: 1 });
      onSize(number, { width: base.width, height: base.height });
      const viewport = pdfPage.getViewport({ scale });
      const ratio = canvasRatio(window.devicePixelRatio || 1, viewport.width, viewport.height);
      canvas.width = Math.floor(viewport.width * ratio);
      canvas.height = Math.floor(viewport.height * ratio);
      canvas.style.width = `${viewport.width}px`;
      canvas.style.height = `${viewport.height}px`;
      // A browser out of room for one more canvas gives none; the page says so instead of staying blank.
      const context = canvas.getContext('2d');
      if (!context) throw new NoCanvasError();
      const task = pdfPage.render({ canvasContext: context, viewport, transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0] });
      render = task;
      await task.promise;
      if (cancelled) return;
      watch.done(number);
      canvas.dataset.scale = String(scale);
      onDrawn();
      const layerTask = new pdfjs.TextLayer({ textContentSource: await pdfPage.getTextContent(), container: layer, viewport });
      text = layerTask;
      if (cancelled) return;
      layer.replaceChildren();
      await layerTask.render();
      if (!cancelled && selectFrom && selectTo) {
        const span = findPassage(layer.textContent ?? '', selectFrom, selectTo);
        if (span) selectInLayer(layer, span.start, span.end);
      }
    })().catch((error: unknown) => {
      // A drawing stopped here (the page left the view, the zoom changed) is no failure.
      if (cancelled) return;
      watch.done(number);
      onFailed(number, error);
    });
    return () => {
      cancelled = true;
      watch.done(number);
      render?.cancel();
      text?.cancel();
      // The page's drawing lists go too; it is read again when it comes back into view.
      loaded?.cleanup();
      layer.replaceChildren();
      delete canvas.dataset.scale;
      canvas.width = 0;
      canvas.height = 0;
    };
  }, [pdfjs, doc, number, scale, selectFrom, selectTo, onSize, onDrawn, onFailed, watch]);

  return (
    <>
      <canvas ref={canvasRef} />
      <div ref={layerRef} className="textLayer" />
    </>
  );
}
