// The open document of the reader: opening it from its address (again on Retry), the size of each
// page, which pages could not be drawn and why, the page that holds the quoted passage, and the
// watch that fails whatever still waits when the file stops arriving. A page's Retry opens the
// document again (pdf.js keeps a page that failed to load as failed for the life of its
// document); the other pages go on with the new one when it is open.
import { useCallback, useEffect, useRef, useState } from 'react';

import { failureReason, type FailureReason } from '../loadFailure';
import { findPassage } from '../passage';
import { documentOptions, loadPdfjs } from '../pdfjs';
import { retryFailed, stalledIssues, withoutIssue, type PageIssue, type PageSize } from '../readerModel';
import { useStallWatch, type StallWatch, type Waiter } from '../stallWatch';

export type Pdfjs = Awaited<ReturnType<typeof loadPdfjs>>;
type LoadingTask = ReturnType<Pdfjs['getDocument']>;
export type PdfDocument = Awaited<LoadingTask['promise']>;

/** The open document, with its loading task (destroying the task frees the document). */
export interface OpenPdf {
  pdfjs: Pdfjs;
  doc: PdfDocument;
  task: LoadingTask;
  /** Opened again for a page's Retry: the view stays where the reader is. */
  reopened?: boolean;
}

export interface PdfDocumentState {
  pdf: OpenPdf | null;
  /** Why pdf.js could not open the file (its own words are English; the reason is translated). */
  openFailure: FailureReason | null;
  /** Sizes at 100 %: every page starts with the first page's size and takes its own once read. */
  sizes: PageSize[];
  /** The drawn pages, first and last (1-based). */
  range: [number, number];
  setRange: (update: (current: [number, number]) => [number, number]) => void;
  /** The first page drawn or failed: until then the reader shows its spinner. */
  firstSettled: boolean;
  pageIssues: ReadonlyMap<number, PageIssue>;
  /** The first page whose text holds the quoted passage. */
  passagePage: number | null;
  watch: StallWatch;
  /** Opens the document again from its address. */
  reload: () => void;
  retryPage: (number: number) => void;
  onSize: (number: number, size: PageSize) => void;
  onDrawn: () => void;
  onFailed: (number: number, error: unknown) => void;
}

export function usePdfDocument(address: string | null, from: string | null, to: string | null): PdfDocumentState {
  const [attempt, setAttempt] = useState(0);
  const [pdf, setPdf] = useState<OpenPdf | null>(null);
  const [openFailure, setOpenFailure] = useState<FailureReason | null>(null);
  const [sizes, setSizes] = useState<PageSize[]>([]);
  const [range, setRange] = useState<[number, number]>([1, 1]);
  const [firstSettled, setFirstSettled] = useState(false);
  const [pageIssues, setPageIssues] = useState<ReadonlyMap<number, PageIssue>>(new Map());
  const [reopen, setReopen] = useState(0);
  const [passagePage, setPassagePage] = useState<number | null>(null);
  // Whatever still waits for data when the file stops arriving fails with that reason: the
  // opening (a reopening for Retry fails the pages that asked for it), or a page.
  const shown = useRef<OpenPdf | null>(null);
  shown.current = pdf;
  const watch = useStallWatch((waiters: Waiter[]) => {
    const pages = waiters.filter((waiter): waiter is number => waiter !== 'open');
    const opening = waiters.includes('open');
    if (opening && !shown.current) setOpenFailure({ key: 'reader.reason.stalled' });
    setPageIssues((current) => stalledIssues(current, pages, opening));
    if (pages.length > 0) setFirstSettled(true);
  });

  useEffect(() => {
    if (!address) return;
    let cancelled = false;
    let task: LoadingTask | null = null;
    setPdf(null);
    setOpenFailure(null);
    setSizes([]);
    setFirstSettled(false);
    setPageIssues(new Map());
    setPassagePage(null);
    void (async () => {
      try {
        const pdfjs = await loadPdfjs();
        if (cancelled) return;
        const loading = pdfjs.getDocument(documentOptions(address));
        task = loading;
        loading.onProgress = watch.data;
        watch.wait('open');
        const doc = await loading.promise;
        const first = (await doc.getPage(1)).getViewport({ scale: 1 });
        if (cancelled) return;
        watch.done('open');
        setSizes(Array.from({ length: doc.numPages }, () => ({ width: first.width, height: first.height })));
        setRange([1, 1]);
        // From here the shown document owns the task (see the effect on `pdf`).
        task = null;
        setPdf({ pdfjs, doc, task: loading });
      } catch (error) {
        if (cancelled) return;
        watch.done('open');
        setOpenFailure(failureReason(error));
      }
    })();
    return () => {
      cancelled = true;
      watch.done('open');
      void task?.destroy();
    };
  }, [address, attempt, watch]);

  // A document that is no longer shown (another address, a reopened one, the reader gone) is freed;
  // its pages have stopped drawing by then.
  useEffect(() => {
    if (!pdf) return;
    let live = true;
    watch.complete(false);
    // Resolves once the whole file is loaded (never, for a file that stops arriving).
    pdf.doc.getDownloadInfo().then(
      () => live && watch.complete(true),
      () => undefined,
    );
    return () => {
      live = false;
      void pdf.task.destroy();
    };
  }, [pdf, watch]);

  // Opening again for the pages whose Retry was pressed: when the new document is open it replaces
  // the old one and those pages draw again; when it fails they show the new reason.
  useEffect(() => {
    if (!address || reopen === 0) return;
    let cancelled = false;
    let task: LoadingTask | null = null;
    void (async () => {
      try {
        const pdfjs = await loadPdfjs();
        if (cancelled) return;
        const loading = pdfjs.getDocument(documentOptions(address));
        task = loading;
        loading.onProgress = watch.data;
        watch.wait('open');
        const doc = await loading.promise;
        if (cancelled) return;
        watch.done('open');
        task = null;
        setPdf({ pdfjs, doc, task: loading, reopened: true });
        setPageIssues((current) => withoutIssue(current, 'retrying'));
      } catch (error) {
        if (cancelled) return;
        watch.done('open');
        const reason = failureReason(error);
        setPageIssues((current) => retryFailed(current, reason));
      }
    })();
    return () => {
      cancelled = true;
      watch.done('open');
      void task?.destroy();
    };
  }, [address, reopen, watch]);

  // The quoted passage: the first page whose text holds it, found without drawing any page.
  useEffect(() => {
    if (!pdf || !from || !to) return;
    let cancelled = false;
    void (async () => {
      for (let number = 1; number <= pdf.doc.numPages && !cancelled; number += 1) {
        const content = await (await pdf.doc.getPage(number)).getTextContent();
        const text = content.items.map((item) => ('str' in item ? item.str : '')).join('');
        if (findPassage(text, from, to)) {
          if (!cancelled) setPassagePage(number);
          return;
        }
      }
    })().catch(() => undefined);
    return () => {
      cancelled = true;
    };
  }, [pdf, from, to]);

  const onSize = useCallback((number: number, size: PageSize) => {
    setSizes((current) => {
      const old = current[number - 1];
      if (!old || (old.width === size.width && old.height === size.height)) return current;
      const next = current.slice();
      next[number - 1] = size;
      return next;
    });
  }, []);
  const onDrawn = useCallback(() => setFirstSettled(true), []);
  const onFailed = useCallback((number: number, error: unknown) => {
    setFirstSettled(true);
    setPageIssues((current) => new Map(current).set(number, failureReason(error)));
  }, []);
  const retryPage = (number: number) => {
    setPageIssues((current) => new Map(current).set(number, 'retrying'));
    setReopen((n) => n + 1);
  };

  return {
    pdf,
    openFailure,
    sizes,
    range,
    setRange,
    firstSettled,
    pageIssues,
    passagePage,
    watch,
    reload: () => setAttempt((n) => n + 1),
    retryPage,
    onSize,
    onDrawn,
    onFailed,
  };
}
