// A promotion matched to the session's question; its close icon dismisses it for the session.
import { CloseOutlined } from '@ant-design/icons';
import { useCallback, useEffect, useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch } from '../../../store/hooks';
import { isHttpAddress } from '../../../utils/url';
import { closeSessionAdvertisement, matchAdvertisement } from '../../search';

interface Promotion {
  title: string;
  targetUrl: string | null;
}

/** The card a match answer asks for, or null. Only an http(s) target becomes a link. */
export function promotionOf(answer: unknown): Promotion | null {
  const record = (answer ?? {}) as { shouldShow?: unknown; item?: { ad?: { title?: unknown; targetUrl?: unknown } } };
  if (!record.shouldShow) return null;
  const ad = record.item?.ad;
  if (!ad) return null;
  return { title: String(ad.title ?? ''), targetUrl: isHttpAddress(ad.targetUrl) ? String(ad.targetUrl) : null };
}

export function PromotionCard({ sessionId, query }: { sessionId: string | null; query: string }) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const [promotion, setPromotion] = useState<Promotion | null>(null);

  const match = useCallback(async () => {
    if (!sessionId || !query) return;
    try {
      setPromotion(promotionOf(await dispatch(matchAdvertisement({ sessionId, query })).unwrap()));
    } catch (error) {
      console.error(error);
    }
  }, [dispatch, query, sessionId]);

  useEffect(() => {
    void match();
  }, [match]);

  if (!promotion) return null;

  const close = async (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    if (!sessionId) return;
    try {
      await dispatch(closeSessionAdvertisement({ sessionId })).unwrap();
      setPromotion(null);
      void match();
    } catch (error) {
      console.error(error);
    }
  };

  const body = (
    <>
      <strong className="tsr-promotion-title">{promotion.title}</strong>
      {promotion.targetUrl && <span className="tsr-promotion-url">{promotion.targetUrl}</span>}
      <button type="button" className="tsr-promotion-close" aria-label={t('search.aria.close')} onClick={close}>
        <CloseOutlined />
      </button>
    </>
  );
  return promotion.targetUrl ? (
    <a className="tsr-promotion" href={promotion.targetUrl} target="_blank" rel="noopener noreferrer">
      {body}
    </a>
  ) : (
    <div className="tsr-promotion">{body}</div>
  );
}
