// The PDF of a library item: its address and title, read from the local store or from the
// service. On the chunk route the chunk names the item, and the reader opens at the chunk's
// first page. Each Retry loads the item again. A failed load shows the reader's own text, with the
// service's message under it only when that is a sentence; the window's network notice names the
// cause (a status), so the failure is not claimed here.
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { failureDetail } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import { getItemDetail, isLocalEntityId } from '../../../entities/localLibrary';
import { useAccountId } from '../../../entities/user';
import { fetchKnowledgeDocumentChunks } from '../../kDocs';
import { chunkStartPage } from '../chunk';
import { paperTitleOf, pdfAddressOf, type ReaderFailure } from '../readerModel';

export interface ItemPdf {
  address: string | null;
  title: string;
  failure: ReaderFailure | null;
  /** The chunk's first page, on the chunk route. */
  startPage: number | null;
  retry: () => void;
}

export function useItemPdf(fileId: string | undefined, chunkId: string | undefined): ItemPdf {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const accountId = useAccountId();
  const [address, setAddress] = useState<string | null>(null);
  const [title, setTitle] = useState('');
  const [failure, setFailure] = useState<ReaderFailure | null>(null);
  const [startPage, setStartPage] = useState<number | null>(null);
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
          setFailure({ title: t('reader.loadFailed'), reason: failureDetail(chunk.payload), retry: true });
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
        setFailure({ title: t('reader.loadFailed'), reason: failureDetail(action.payload), retry: true });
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

  return { address, title, failure, startPage, retry: () => setAttempt((n) => n + 1) };
}
