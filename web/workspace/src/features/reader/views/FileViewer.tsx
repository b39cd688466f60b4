// The reader's two routes: a library item's PDF (by the item, or by a chunk that names it) and a
// PDF given by its http(s) address. The quoted passage given by `from` and `to` is selected and
// scrolled to.
import { useTranslation } from 'react-i18next';
import { useParams, useSearchParams } from 'react-router-dom';

import { isHttpAddress } from '../../../utils/httpAddress';
import { useItemPdf } from '../hooks/useItemPdf';
import { PdfReader } from './PdfReader';

/**
 * The reader of a library item: its PDF from the local store or from the service. On the chunk
 * route the chunk names the item, and the reader opens at the chunk's first page.
 */
export function FileViewer() {
  const { fileId, chunkId } = useParams();
  const { address, title, failure, startPage, retry } = useItemPdf(fileId, chunkId);
  return <PdfReader address={address} title={title} failure={failure} startPage={startPage} onRetry={retry} />;
}

/** The reader of a PDF given by its http(s) address in the query key `url`. */
export function FileViewerParser() {
  const { t } = useTranslation();
  const [search] = useSearchParams();
  const url = search.get('url') ?? '';
  const ok = isHttpAddress(url);
  return <PdfReader address={ok ? url : null} title={ok ? (url.split('/').pop() ?? '') : ''} failure={ok ? null : { title: t('reader.noFile') }} />;
}
