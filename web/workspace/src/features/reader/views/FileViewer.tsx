// The PDF reader: one item's PDF with its text layer, page number and zoom; a quoted passage
// given by `from` and `to` is selected and scrolled to.
import { ArrowLeftOutlined, ZoomInOutlined, ZoomOutOutlined } from '@ant-design/icons';
import { Button, Result, Space, Spin, Typography } from 'antd';
import 'pdfjs-dist/web/pdf_viewer.css';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams, useSearchParams } from 'react-router-dom';

import { resolveDesktopAttachmentUrl } from '../../../desktop';
import { useAppDispatch } from '../../../store/hooks';
import { getItemDetail } from '../../collection/collectionSlice';
import { isLocalEntityId, type CollectionItemDetail } from '../../collection/localRecords';
import { useAccountId } from '../../library/hooks/useAccountId';
import { fetchKnowledgeDocumentChunks } from '../../kDocs/kDocsSlice';
import { isHttpAddress } from '../../library/httpAddress';
import { chunkStartPage } from '../chunk';
import { findPassage, safeBackPath } from '../passage';
import { loadPdfjs } from '../pdfjs';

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

const ZOOMS = [0.5, 0.75, 1, 1.25, 1.5, 2, 3];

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
  const [failure, setFailure] = useState<string | null>(null);
  const [startPage, setStartPage] = useState<number | null>(null);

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
          setFailure(chunk.payload ?? t('reader.loadFailed'));
          return;
        }
        const id = chunk.payload.item?.id;
        if (typeof id !== 'string' || id === '') {
          setFailure(t('reader.noFile'));
          return;
        }
        itemId = id;
        setStartPage(chunkStartPage(chunk.payload.chunk?.chunk_text));
      }
      if (!itemId) return;
      const action = await dispatch(getItemDetail({ itemId, accountId, localFirst: isLocalEntityId(itemId) }));
      if (!live) return;
      if (!getItemDetail.fulfilled.match(action)) {
        setFailure(action.payload ?? t('reader.loadFailed'));
        return;
      }
      setTitle(String(action.payload.title ?? ''));
      const pdf = pdfAddressOf(action.payload);
      if (pdf) setAddress(pdf);
      else setFailure(t('reader.noFile'));
    })();
    return () => {
      live = false;
    };
  }, [fileId, chunkId, accountId, dispatch, t]);

  return <PdfReader address={address} title={title} failure={failure} startPage={startPage} />;
}

/** The reader of a PDF given by its http(s) address in the query key `url`. */
export function FileViewerParser() {
  const { t } = useTranslation();
  const [search] = useSearchParams();
  const url = search.get('url') ?? '';
  const ok = isHttpAddress(url);
  return <PdfReader address={ok ? url : null} title={ok ? (url.split('/').pop() ?? '') : ''} failure={ok ? null : t('reader.noFile')} />;
}

interface PdfReaderProps {
  address: string | null;
  title: string;
  failure: string | null;
  /** The page to show first when no passage is selected (a chunk's page). */
  startPage?: number | null;
}

function PdfReader({ address, title, failure: loadFailure, startPage = null }: PdfReaderProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [search] = useSearchParams();
  const pagesRef = useRef<HTMLDivElement>(null);
  // A PDF that pdf.js cannot fetch or read: its own message (a browser's or pdf.js's, in English)
  // goes under the reader's translated title.
  const [renderFailure, setFailure] = useState<string | null>(null);
  const [pageCount, setPageCount] = useState(0);
  const [page, setPage] = useState(1);
  const [zoom, setZoom] = useState(2);
  const from = search.get('from');
  const to = search.get('to');
  const back = safeBackPath(search.get('f'));

  useEffect(() => {
    const container = pagesRef.current;
    if (!address || !container) return;
    let cancelled = false;
    const scale = ZOOMS[zoom];
    void (async () => {
      try {
        const pdfjs = await loadPdfjs();
        const pdf = await pdfjs.getDocument({ url: address }).promise;
        if (cancelled) return;
        setPageCount(pdf.numPages);
        container.replaceChildren();
        let selected = false;
        for (let number = 1; number <= pdf.numPages && !cancelled; number += 1) {
          const pdfPage = await pdf.getPage(number);
          const viewport = pdfPage.getViewport({ scale });
          const holder = document.createElement('div');
          holder.className = 'tsr-reader__page';
          holder.dataset.page = String(number);
          holder.style.width = `${viewport.width}px`;
          holder.style.height = `${viewport.height}px`;
          holder.style.setProperty('--scale-factor', String(scale));
          const canvas = document.createElement('canvas');
          const ratio = window.devicePixelRatio || 1;
          canvas.width = Math.floor(viewport.width * ratio);
          canvas.height = Math.floor(viewport.height * ratio);
          canvas.style.width = `${viewport.width}px`;
          canvas.style.height = `${viewport.height}px`;
          const layer = document.createElement('div');
          layer.className = 'textLayer';
          holder.append(canvas, layer);
          container.append(holder);
          const context = canvas.getContext('2d');
          if (context) {
            await pdfPage.render({ canvasContext: context, viewport, transform: ratio === 1 ? undefined : [ratio, 0, 0, ratio, 0, 0] }).promise;
          }
          const textLayer = new pdfjs.TextLayer({ textContentSource: await pdfPage.getTextContent(), container: layer, viewport });
          await textLayer.render();
          if (!selected && from && to) {
            const span = findPassage(layer.textContent ?? '', from, to);
            if (span) selected = selectInLayer(layer, span.start, span.end);
            if (selected) setPage(number);
          }
        }
        if (!selected && !cancelled && startPage !== null) {
          const holder = container.querySelector<HTMLElement>(`.tsr-reader__page[data-page="${startPage}"]`);
          if (holder) {
            holder.scrollIntoView({ block: 'start' });
            setPage(startPage);
          }
        }
      } catch (error) {
        if (!cancelled) setFailure(error instanceof Error ? error.message : String(error));
      }
    })();
    return () => {
      cancelled = true;
    };
  }, [address, zoom, from, to, startPage]);

  const onScroll = () => {
    const container = pagesRef.current;
    if (!container) return;
    const top = container.scrollTop + container.clientHeight / 3;
    const pages = Array.from(container.querySelectorAll<HTMLElement>('.tsr-reader__page'));
    const current = pages.filter((holder) => holder.offsetTop <= top).pop();
    if (current) setPage(Number(current.dataset.page));
  };

  return (
    <section className="tsr-reader">
      <header className="tsr-reader__bar">
        <Button icon={<ArrowLeftOutlined />} onClick={() => navigate(back, { replace: true })}>
          {t('reader.back')}
        </Button>
        <Typography.Text strong ellipsis className="tsr-reader__title">
          {title}
        </Typography.Text>
        <Space>
          <span aria-live="polite">{pageCount ? t('reader.pageOf', { page, count: pageCount }) : ''}</span>
          <Button icon={<ZoomOutOutlined />} aria-label={t('reader.zoomOut')} title={t('reader.zoomOut')} disabled={zoom === 0} onClick={() => setZoom((z) => Math.max(0, z - 1))} />
          <span>{Math.round(ZOOMS[zoom] * 100)}%</span>
          <Button icon={<ZoomInOutlined />} aria-label={t('reader.zoomIn')} title={t('reader.zoomIn')} disabled={zoom === ZOOMS.length - 1} onClick={() => setZoom((z) => Math.min(ZOOMS.length - 1, z + 1))} />
        </Space>
      </header>
      {loadFailure || renderFailure !== null ? (
        <Result status="warning" title={loadFailure || t('reader.pdfFailed')} subTitle={loadFailure ? undefined : renderFailure} />
      ) : (
        <div className="tsr-reader__pages" ref={pagesRef} onScroll={onScroll}>
          {address ? null : <Spin />}
        </div>
      )}
    </section>
  );
}
