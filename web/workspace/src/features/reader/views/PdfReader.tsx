// The reader of one PDF: its bar (Back, the title, the page number and the zoom) over its pages.
// Only the pages in view and a margin around them are drawn; the others are empty holders of
// their size, so a long PDF keeps its scroll height without a canvas per page. A page that cannot
// be drawn says why in its own place, with Retry for that page; the other pages stay.
import { ArrowLeftOutlined, ReloadOutlined, ZoomInOutlined, ZoomOutOutlined } from '@ant-design/icons';
import { Button, Result, Space, Spin, Typography } from 'antd';
import 'pdfjs-dist/web/pdf_viewer.css';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router-dom';

import { isDesktopRuntime, showWorkspaceTab } from '@tessarka/common/desktop';
import { scaleOptions } from '../../../utils/enums';
import { usePageView } from '../hooks/usePageView';
import { usePdfDocument } from '../hooks/usePdfDocument';
import { readerBackPath } from '../passage';
import { offersRetry, readerFailureOf, reasonTextOf, type ReaderFailure } from '../readerModel';
import { PdfPage } from './PdfPage';

export interface PdfReaderProps {
  address: string | null;
  title: string;
  failure: ReaderFailure | null;
  /** The page to show first when no passage is selected (a chunk's page). */
  startPage?: number | null;
  /** Loads what came before the PDF again (the item); without it Retry loads the PDF again. */
  onRetry?: () => void;
}

/** Whether this page runs in a desktop tab of its own (the shell's pooled tab views mark it). */
function inDesktopTab(): boolean {
  return isDesktopRuntime() && !!window.__TESSARKA_DESKTOP_DISABLE_WINDOW_OPEN_BRIDGE__;
}

export function PdfReader({ address, title, failure: loadFailure, startPage = null, onRetry }: PdfReaderProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [search] = useSearchParams();
  const pagesRef = useRef<HTMLDivElement>(null);
  const from = search.get('from');
  const to = search.get('to');
  const reader = usePdfDocument(address, from, to);
  const { pdf, sizes, range, pageIssues, passagePage, firstSettled, watch } = reader;
  const { page, zoom, scale, updateView, changeZoom } = usePageView(pagesRef, {
    pdf,
    passagePage,
    startPage,
    from,
    to,
    setRange: reader.setRange,
  });
  const back = readerBackPath(search.get('f'), inDesktopTab());
  const pageCount = sizes.length;

  const failure = readerFailureOf(t, loadFailure, reader.openFailure);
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
    else reader.reload();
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
            offersRetry(failure, loadFailure, !!onRetry) ? (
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
                        <Button
                          icon={<ReloadOutlined />}
                          aria-label={t('reader.retryPage', { page: number })}
                          onClick={() => reader.retryPage(number)}
                        >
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
                        onSize={reader.onSize}
                        onDrawn={reader.onDrawn}
                        onFailed={reader.onFailed}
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
