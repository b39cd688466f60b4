// The PDF reader: one item's PDF with its text layer, page number and zoom; a quoted passage
// given by `from` and `to` is selected and scrolled to. Only the pages in view and a margin around
// them are drawn; the others are empty holders of their size, so a long PDF keeps its scroll
// height without a canvas per page. A page that cannot be drawn says why in its own place, with
// Retry for that page; the other pages stay.
import { ArrowLeftOutlined, ReloadOutlined, ZoomInOutlined, ZoomOutOutlined } from '@ant-design/icons';
import { Button, Result, Space, Spin, Typography } from 'antd';
import 'pdfjs-dist/web/pdf_viewer.css';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams, useSearchParams } from 'react-router-dom';

import { isDesktopRuntime, resolveDesktopAttachmentUrl, showWorkspaceTab } from '@tessarka/common/desktop';
import { useAppDispatch } from '../../../store/hooks';
import { scaleOptions } from '../../../utils/enums';
import {
  type CollectionItemDetail,
  getItemDetail,
  isLocalEntityId,
} from '../../../entities/localLibrary';
import { useAccountId } from '../../../entities/user';
import { fetchKnowledgeDocumentChunks } from '../../kDocs';
import { isHttpAddress } from '../../../utils/httpAddress';
import { chunkStartPage } from '../chunk';
import { failureReason, type FailureReason } from '../loadFailure';
import { findPassage, readerBackPath } from '../passage';
import { documentOptions, loadPdfjs } from '../pdfjs';
import { useStallWatch, type StallWatch, type Waiter } from '../stallWatch';
import { failureText } from '../../../lib/failure';

/** The address the reader may load for an item: its local copy, or an http(s) file of the service. */
export function pdfAddressOf(detail: CollectionItemDetail): string | null {
  const candidates = [detail.attachment_path, detail.url, detail.file_url].filter((v): v is string => typeof v === 'string' && v !== '');
  for (const candidate of candidates) {
    if (candidate.startsWith('file://')) {
      const resolved = resolveDesktopAttachmentUrl(candidate);
      if (resolved && !resolved.startsWith('file://')) return resolved;
    } else if (isHttpAddress(candidate)) {
      return candidate;
    }
  }
  return null;
}

/**
 * The title the reader shows for an item: the paper's title from its metadata (a file's own
 * title is its file name), else the item's title.
 */
export function paperTitleOf(detail: CollectionItemDetail): string {
  const metadata = detail.metadata as { title?: unknown } | null | undefined;
  const fromMetadata = typeof metadata?.title === 'string' ? metadata.title.trim() : '';
  return fromMetadata || String(detail.title ?? '');
}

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

/**
 * The reader of a library item: its PDF from the local store or from the service. On the chunk
 * route the chunk names the item, and the reader opens at the chunk's first page.
 */
export function FileViewer() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { fileId, chunkId } = useParams();
  const accountId = useAccountId();
  const [address, setAddress] = useState<string | null>(null);
  const [title, setTitle] = useState('');
  const [failure, setFailure] = useState<ReaderFailure | null>(null);
  const [startPage, setStartPage] = useState<number | null>(null);
  // Each Retry loads the item again.
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    if (!fileId && !chunkId) return;
    let live = true;
    setAddress(null);
    setFailure(null);
    setStartPage(null);
    void (async () => {
      let itemId = fileId;
      if (chunkId) {
        const chunk = await dispatch(fetchKnowledgeDocumentChunks(chunkId));
        if (!live) return;
        if (!fetchKnowledgeDocumentChunks.fulfilled.match(chunk)) {
          setFailure({ title: t('reader.loadFailed'), reason: chunk.payload ? failureText(t, chunk.payload) : undefined, retry: true });
          return;
        }
        const id = chunk.payload.item?.id;
        if (typeof id !== 'string' || id === '') {
          setFailure({ title: t('reader.noFile') });
          return;
        }
        itemId = id;
        setStartPage(chunkStartPage(chunk.payload.chunk?.chunk_text));
      }
      if (!itemId) return;
      const action = await dispatch(getItemDetail({ itemId, accountId, localFirst: isLocalEntityId(itemId) }));
      if (!live) return;
      if (!getItemDetail.fulfilled.match(action)) {
        setFailure({ title: t('reader.loadFailed'), reason: action.payload ? failureText(t, action.payload) : undefined, retry: true });
        return;
      }
      setTitle(paperTitleOf(action.payload));
      const pdf = pdfAddressOf(action.payload);
      if (pdf) setAddress(pdf);
      else setFailure({ title: t('reader.noFile') });
    })();
    return () => {
      live = false;
    };
  }, [fileId, chunkId, accountId, dispatch, t, attempt]);

  return <PdfReader address={address} title={title} failure={failure} startPage={startPage} onRetry={() => setAttempt((n) => n + 1)} />;
}

/** The reader of a PDF given by its http(s) address in the query key `url`. */
export function FileViewerParser() {
  const { t } = useTranslation();
  const [search] = useSearchParams();
  const url = search.get('url') ?? '';
  const ok = isHttpAddress(url);
  return <PdfReader address={ok ? url : null} title={ok ? (url.split('/').pop() ?? '') : ''} failure={ok ? null : { title: t('reader.noFile') }} />;
}

/** What the reader shows instead of the PDF: a title, its reason, and whether Retry helps. */
export interface ReaderFailure {
  title: string;
  reason?: string;
  retry?: boolean;
}

interface PdfReaderProps {
  address: string | null;
  title: string;
  failure: ReaderFailure | null;
  /** The page to show first when no passage is selected (a chunk's page). */
  startPage?: number | null;
  /** Loads what came before the PDF again (the item); without it Retry loads the PDF again. */
  onRetry?: () => void;
}

type Pdfjs = Awaited<ReturnType<typeof loadPdfjs>>;
type LoadingTask = ReturnType<Pdfjs['getDocument']>;
type PdfDocument = Awaited<LoadingTask['promise']>;

/** The open document, with its loading task (destroying the task frees the document). */
interface OpenPdf {
  pdfjs: Pdfjs;
  doc: PdfDocument;
  task: LoadingTask;
  /** Opened again for a page's Retry: the view stays where the reader is. */
  reopened?: boolean;
}

/** A page that could not be drawn: why, or that it waits for the document to open again. */
type PageIssue = FailureReason | 'retrying';

interface PageSize {
  width: number;
  height: number;
}

const DEFAULT_ZOOM = scaleOptions.findIndex((option) => option.value === '100');
/** Pages within this many view heights above or below the visible area are drawn too. */
const DRAW_MARGIN_SCREENS = 1;
/**
 * The most device pixels one page's canvas may hold (a 300 % page on a 2x screen would otherwise
 * take ~100 MB); past it the page is drawn at a lower pixel ratio.
 */
const MAX_CANVAS_PIXELS = 16_777_216;

/** Whether this page runs in a desktop tab of its own (the shell's pooled tab views mark it). */
function inDesktopTab(): boolean {
  return isDesktopRuntime() && !!window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__;
}

/** The first and last page (1-based) whose holders meet the visible area widened by the margin. */
function pagesInView(container: HTMLElement): [number, number] | null {
  const holders = container.querySelectorAll<HTMLElement>('.tsr-reader__page');
  if (holders.length === 0) return null;
  const margin = container.clientHeight * DRAW_MARGIN_SCREENS;
  const top = container.scrollTop - margin;
  const bottom = container.scrollTop + container.clientHeight + margin;
  // The holders stand in order, so the first one ending below `top` is found by halving.
  let low = 0;
  let high = holders.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    const holder = holders[middle];
    if (holder.offsetTop + holder.offsetHeight < top) low = middle + 1;
    else high = middle;
  }
  let last = low;
  while (last + 1 < holders.length && holders[last + 1].offsetTop <= bottom) last += 1;
  return [low + 1, last + 1];
}

/** A failure's reason in the window's language, with the engine's own words when they add something. */
function reasonTextOf(t: (key: string, values?: Record<string, string | number>) => string, reason: FailureReason): string {
  const text = t(reason.key, reason.values);
  return reason.detail ? `${text} (${reason.detail})` : text;
}

function PdfReader({ address, title, failure: loadFailure, startPage = null, onRetry }: PdfReaderProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [search] = useSearchParams();
  const pagesRef = useRef<HTMLDivElement>(null);
  const [attempt, setAttempt] = useState(0);
  const [pdf, setPdf] = useState<OpenPdf | null>(null);
  // Why pdf.js could not open the file (its own words are English; the reason is translated).
  const [openFailure, setOpenFailure] = useState<FailureReason | null>(null);
  // Sizes at 100 %: every page starts with the first page's size and takes its own once read.
  const [sizes, setSizes] = useState<PageSize[]>([]);
  const [range, setRange] = useState<[number, number]>([1, 1]);
  // The first page drawn or failed: until then the reader shows its spinner.
  const [firstSettled, setFirstSettled] = useState(false);
  const [pageIssues, setPageIssues] = useState<ReadonlyMap<number, PageIssue>>(new Map());
  // A page's Retry opens the document again (pdf.js keeps a page that failed to load as failed for
  // the life of its document); the other pages go on with the new one when it is open.
  const [reopen, setReopen] = useState(0);
  const [page, setPage] = useState(1);
  const [zoom, setZoom] = useState(DEFAULT_ZOOM);
  const [passagePage, setPassagePage] = useState<number | null>(null);
  const from = search.get('from');
  const to = search.get('to');
  const back = readerBackPath(search.get('f'), inDesktopTab());
  const scale = Number(scaleOptions[zoom].value) / 100;
  const pageCount = sizes.length;
  // The page kept in place across a zoom: its number and how far into it the view's top was.
  const anchor = useRef<{ page: number; into: number } | null>(null);
  // Whatever still waits for data when the file stops arriving fails with that reason: the
  // opening (a reopening for Retry fails the pages that asked for it), or a page.
  const shown = useRef<OpenPdf | null>(null);
  shown.current = pdf;
  const watch = useStallWatch((waiters: Waiter[]) => {
    const stalled: FailureReason = { key: 'reader.reason.stalled' };
    const pages = waiters.filter((waiter): waiter is number => waiter !== 'open');
    const opening = waiters.includes('open');
    if (opening && !shown.current) setOpenFailure(stalled);
    setPageIssues((current) => {
      const next = new Map(current);
      for (const number of pages) next.set(number, stalled);
      if (opening) for (const [number, issue] of current) if (issue === 'retrying') next.set(number, stalled);
      return next;
    });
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
        setPageIssues((current) => new Map(Array.from(current, ([number, issue]) => [number, issue === 'retrying' ? reason : issue])));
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

  const updateView = useCallback(() => {
    const container = pagesRef.current;
    if (!container) return;
    const next = pagesInView(container);
    if (next) setRange((current) => (current[0] === next[0] && current[1] === next[1] ? current : next));
    const top = container.scrollTop + container.clientHeight / 3;
    const holders = Array.from(container.querySelectorAll<HTMLElement>('.tsr-reader__page'));
    const current = holders.filter((holder) => holder.offsetTop <= top).pop();
    if (current) setPage(Number(current.dataset.page));
  }, []);

  const scrollToPage = useCallback(
    (number: number) => {
      const holder = pagesRef.current?.querySelector<HTMLElement>(`.tsr-reader__page[data-page="${number}"]`);
      if (!holder || !pagesRef.current) return;
      pagesRef.current.scrollTop = holder.offsetTop;
      updateView();
    },
    [updateView],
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
    const holder = container.querySelector<HTMLElement>(`.tsr-reader__page[data-page="${kept.page}"]`);
    if (holder) container.scrollTop = holder.offsetTop + kept.into * holder.offsetHeight;
    updateView();
  }, [scale, updateView]);

  useEffect(() => {
    const container = pagesRef.current;
    if (!container || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => updateView());
    observer.observe(container);
    return () => observer.disconnect();
  }, [pdf, updateView]);

  const changeZoom = (next: number) => {
    const container = pagesRef.current;
    const holder = container?.querySelector<HTMLElement>(`.tsr-reader__page[data-page="${page}"]`);
    if (container && holder && holder.offsetHeight > 0) {
      anchor.current = { page, into: (container.scrollTop - holder.offsetTop) / holder.offsetHeight };
    }
    setZoom(Math.min(scaleOptions.length - 1, Math.max(0, next)));
  };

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

  const failure: ReaderFailure | null =
    loadFailure ?? (openFailure ? { title: t('reader.pdfFailed'), reason: reasonTextOf(t, openFailure), retry: true } : null);
  // The window (and a desktop tab) is named after the paper while the reader shows it.
  useEffect(() => {
    if (!title) return;
    const before = document.title;
    document.title = title;
    return () => {
      document.title = before;
    };
  }, [title]);

  // In a desktop tab of its own the page it came from is the workspace's: Back brings the
  // workspace's tab to the front instead of loading a second workspace into this tab.
  const goBack = () => {
    if (back === null) return;
    if (!inDesktopTab()) {
      navigate(back, { replace: true });
      return;
    }
    showWorkspaceTab().catch(() => navigate(back, { replace: true }));
  };
  const retry = () => {
    if (loadFailure) onRetry?.();
    else setAttempt((n) => n + 1);
  };

  return (
    <section className="tsr-reader">
      <header className="tsr-reader__bar">
        {back !== null ? (
          <Button icon={<ArrowLeftOutlined />} onClick={goBack}>
            {t('reader.back')}
          </Button>
        ) : null}
        <Typography.Text strong ellipsis className="tsr-reader__title">
          {title}
        </Typography.Text>
        <Space>
          <span aria-live="polite">{pageCount ? t('reader.pageOf', { page, count: pageCount }) : ''}</span>
          <Button icon={<ZoomOutOutlined />} aria-label={t('reader.zoomOut')} title={t('reader.zoomOut')} disabled={zoom === 0} onClick={() => changeZoom(zoom - 1)} />
          <span className="tsr-reader__zoom">{scaleOptions[zoom].label}</span>
          <Button icon={<ZoomInOutlined />} aria-label={t('reader.zoomIn')} title={t('reader.zoomIn')} disabled={zoom === scaleOptions.length - 1} onClick={() => changeZoom(zoom + 1)} />
        </Space>
      </header>
      {failure ? (
        <Result
          status="warning"
          title={failure.title}
          subTitle={failure.reason}
          extra={
            failure.retry && (loadFailure ? onRetry : true) ? (
              <Button type="primary" onClick={retry}>
                {t('reader.retry')}
              </Button>
            ) : undefined
          }
        />
      ) : (
        <div className="tsr-reader__pages" ref={pagesRef} onScroll={updateView}>
          {pdf
            ? sizes.map((size, index) => {
                const number = index + 1;
                const drawn = number >= range[0] && number <= range[1];
                const issue = pageIssues.get(number);
                return (
                  <div
                    key={number}
                    className="tsr-reader__page"
                    data-page={number}
                    style={{ width: size.width * scale, height: size.height * scale, ['--scale-factor' as string]: String(scale) }}
                  >
                    {issue === 'retrying' ? (
                      <div className="tsr-reader__page-state">
                        <Spin aria-label={t('reader.pageLoading', { page: number })} />
                      </div>
                    ) : issue ? (
                      <div className="tsr-reader__page-state" role="alert">
                        <strong>{t('reader.pageFailed', { page: number })}</strong>
                        <span>{reasonTextOf(t, issue)}</span>
                        <Button icon={<ReloadOutlined />} aria-label={t('reader.retryPage', { page: number })} onClick={() => retryPage(number)}>
                          {t('reader.retry')}
                        </Button>
                      </div>
                    ) : drawn ? (
                      <PdfPage
                        pdfjs={pdf.pdfjs}
                        doc={pdf.doc}
                        number={number}
                        scale={scale}
                        selectFrom={passagePage === number ? from : null}
                        selectTo={passagePage === number ? to : null}
                        onSize={onSize}
                        onDrawn={onDrawn}
                        onFailed={onFailed}
                        watch={watch}
                      />
                    ) : null}
                  </div>
                );
              })
            : null}
          {firstSettled ? null : (
            <div className="tsr-reader__loading">
              <Spin aria-label={t('reader.loading')} />
            </div>
          )}
        </div>
      )}
    </section>
  );
}

interface PdfPageProps {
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

/** The issues without those of one kind. */
function withoutIssue(issues: ReadonlyMap<number, PageIssue>, kind: PageIssue): ReadonlyMap<number, PageIssue> {
  return new Map(Array.from(issues).filter(([, issue]) => issue !== kind));
}

/** What a page's drawing fails with when the browser gives it no canvas to draw on. */
class NoCanvasError extends Error {
  constructor() {
    super('no drawing context');
    this.name = 'NoCanvasError';
  }
}

/**
 * One drawn page: its canvas and text layer at the zoom's scale. Leaving the drawn range unmounts
 * it, and the canvas gives back its pixels at once rather than when it is collected.
 */
function PdfPage({ pdfjs, doc, number, scale, selectFrom, selectTo, onSize, onDrawn, onFailed, watch }: PdfPageProps) {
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
      const wanted = window.devicePixelRatio || 1;
      const ratio = Math.min(wanted, Math.sqrt(MAX_CANVAS_PIXELS / (viewport.width * viewport.height)));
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
