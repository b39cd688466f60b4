// One evidence card: the quote, its source, and a button that opens the paper in the reader at
// the quote. The card flashes when a quote anchor or the address's hash names it.
import { FilePdfOutlined } from '@ant-design/icons';
import { useCallback, useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { metaEntries } from '../../../entities/chat';
import { useAppSelector } from '../../../store/hooks';
import { QUOTE_ANCHOR_EVENT } from '../answerHtml';
import { scholarChatSelectors } from '../scholarChatSelectors';
import { ScholarTaskName as T } from '../scholarMessages';

export interface EvidenceProps {
  evidence: string;
  source: string;
  docId: string;
  index: number;
  title?: string;
  id: number | string;
}

const FLASH_MIN_GAP_MS = 50;
const SCROLL_SETTLE_MS = 120;
const LATE_CHECK_MS = 1_200;
const VISIBLE_MARGIN_PX = 8;

/** The reader address for a quote "start...end" of a paper, returning to `from`. */
export function readerAddress(docId: string, evidence: string, from: string): string {
  const cut = evidence.indexOf('...');
  const start = cut < 0 ? evidence : evidence.slice(0, cut);
  const end = cut < 0 ? '' : evidence.slice(cut + 3);
  return `/app/library/files/${encodeURIComponent(docId)}?from=${encodeURIComponent(start)}&to=${encodeURIComponent(end)}&f=${encodeURIComponent(from)}`;
}

function scrollContainerOf(element: HTMLElement): HTMLElement | Window {
  for (let node = element.parentElement; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if ((overflowY === 'auto' || overflowY === 'scroll') && node.scrollHeight > node.clientHeight) return node;
  }
  return window;
}

function isVisibleIn(element: HTMLElement, container: HTMLElement | Window): boolean {
  const box = element.getBoundingClientRect();
  const area = container === window ? { top: 0, bottom: window.innerHeight } : (container as HTMLElement).getBoundingClientRect();
  return box.top >= area.top - VISIBLE_MARGIN_PX && box.bottom <= area.bottom + VISIBLE_MARGIN_PX;
}

export function Evidence({ evidence, source, docId, index, title, id }: EvidenceProps) {
  const { t } = useTranslation();
  const { pathname } = useLocation();
  const cardRef = useRef<HTMLElement>(null);
  const lastFlash = useRef(0);
  const session = useAppSelector(scholarChatSelectors.getCurrentSession);
  const cardId = String(id);

  let shownTitle: string | undefined;
  for (const list of Object.values(session?.rounds ?? {})) {
    for (const message of list) {
      const entry = metaEntries(message).find((e) => e.name === T.READING_END && String(e.data?.doc_id ?? '') === docId);
      if (entry && shownTitle === undefined) shownTitle = title || String(entry.data?.title ?? '');
    }
  }

  const flash = useCallback(() => {
    const card = cardRef.current;
    const now = Date.now();
    if (!card || now - lastFlash.current < FLASH_MIN_GAP_MS) return;
    lastFlash.current = now;
    card.classList.remove('is-flashing');
    void card.offsetWidth; // restarts the animation
    card.classList.add('is-flashing');
  }, []);

  // Flashes once the card is in view: now, 120 ms after scrolling stops, and once more later.
  const flashWhenVisible = useCallback(() => {
    const card = cardRef.current;
    if (!card) return () => undefined;
    const container = scrollContainerOf(card);
    let settled: ReturnType<typeof setTimeout> | undefined;
    let finished = false;
    const check = () => {
      if (finished || !isVisibleIn(card, container)) return;
      finished = true;
      flash();
    };
    const onScroll = () => {
      clearTimeout(settled);
      settled = setTimeout(check, SCROLL_SETTLE_MS);
    };
    container.addEventListener('scroll', onScroll, { passive: true });
    check();
    const late = setTimeout(check, LATE_CHECK_MS);
    return () => {
      container.removeEventListener('scroll', onScroll);
      clearTimeout(settled);
      clearTimeout(late);
    };
  }, [flash]);

  useEffect(() => {
    let stop: () => void = () => undefined;
    const consider = (target: string) => {
      if (target !== cardId) return;
      stop();
      stop = flashWhenVisible();
    };
    const fromHash = () => {
      let hash = window.location.hash.slice(1);
      try {
        hash = decodeURIComponent(hash);
      } catch {
        // keep it as it is
      }
      consider(hash);
    };
    const fromAnchor = (event: Event) => consider(String((event as CustomEvent<{ id?: unknown }>).detail?.id ?? ''));
    fromHash();
    window.addEventListener('hashchange', fromHash);
    window.addEventListener('popstate', fromHash);
    window.addEventListener(QUOTE_ANCHOR_EVENT, fromAnchor);
    return () => {
      stop();
      window.removeEventListener('hashchange', fromHash);
      window.removeEventListener('popstate', fromHash);
      window.removeEventListener(QUOTE_ANCHOR_EVENT, fromAnchor);
    };
  }, [cardId, flashWhenVisible]);

  const open = () => window.open(readerAddress(docId, evidence, pathname), '_blank');

  return (
    <article id={cardId} ref={cardRef} className="tsr-evidence-card">
      <header>
        {index} {t('scholarQa.evidenceLabel')}
        {shownTitle ? `: ${shownTitle}` : ''}
      </header>
      <p>
        {t('scholarQa.evidenceSummary')}: {evidence}
      </p>
      <p>
        {t('scholarQa.evidenceReferences')}: {source}
      </p>
      <button type="button" className="tsr-evidence-open" onClick={open}>
        <FilePdfOutlined aria-hidden="true" /> {t('scholarQa.openFile')}
      </button>
    </article>
  );
}
