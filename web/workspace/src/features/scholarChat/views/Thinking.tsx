// A round's planning: a collapsible list of the searches and papers read, with the time taken.
import { BookOutlined, DownOutlined, LoadingOutlined, RightOutlined, SearchOutlined } from '@ant-design/icons';
import { Skeleton } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppSelector } from '../../../store/hooks';
import { isSensitiveRound, thinkingItemsOf, thinkingSpanOf } from '../roundContent';
import { scholarChatSelectors, scholarSelectors } from '../scholarChatSelectors';
import { firstMetaName, ScholarTaskName as T } from '../scholarMessages';
import type { WithScholarChat } from '../scholarChatSlice';

export interface ThinkingProps {
  sessionId: string;
  roundId: string;
}

export function Thinking({ sessionId, roundId }: ThinkingProps) {
  const { t } = useTranslation();
  const messages = useAppSelector((state: WithScholarChat) => scholarSelectors.getRoundMessagesBySessionIdAndRoundId(state, sessionId, roundId));
  const latest = useAppSelector((state: WithScholarChat) => scholarSelectors.getLatestInRoundBySessionIdAndRoundId(state, sessionId, roundId));
  const done = useAppSelector((state: WithScholarChat) => scholarChatSelectors.getRoundDoneEventBySessionIdAndRoundId(state, sessionId, roundId));
  const requesting = useAppSelector(scholarChatSelectors.getCreatingSession);
  const interrupted = useAppSelector((state: WithScholarChat) => scholarChatSelectors.isRoundInterrupted(state, sessionId, roundId));
  const [open, setOpen] = useState(false);
  const { start, end } = thinkingSpanOf(messages);
  const seenStart = useRef<number | undefined>(undefined);

  useEffect(() => {
    if (start !== undefined && start !== seenStart.current) {
      seenStart.current = start;
      setOpen(true);
    }
  }, [start]);

  if (isSensitiveRound(messages)) return null;
  // A round that stopped before its planning began waits for nothing: no placeholder for it.
  if (start === undefined && interrupted) return null;
  if (start === undefined) return <Skeleton active paragraph={{ rows: 1 }} title={false} className="tsr-thinking-skeleton" />;

  const latestName = firstMetaName(latest ?? undefined);
  const planning = (latestName === T.THINKING_START || latestName === T.THINKING_END) && !done && requesting;
  const running = !done && requesting;
  const seconds = end === undefined ? 0 : Math.floor((end - start) / 1000);
  const items = thinkingItemsOf(messages);

  return (
    <div className="tsr-thinking">
      <button type="button" className="tsr-thinking-header" aria-expanded={open} aria-label={t('scholarQa.controls.toggleThinking')} onClick={() => setOpen(!open)}>
        {planning ? (
          <>
            <LoadingOutlined aria-hidden="true" /> <span>{t('scholarQa.thinking')}</span>
          </>
        ) : (
          <span>{t('scholarQa.thinkingTime', { time: seconds })}</span>
        )}
        {open ? <DownOutlined aria-hidden="true" /> : <RightOutlined aria-hidden="true" />}
      </button>
      {open && (
        <ul className="tsr-thinking-items">
          {items.map((item) => (
            <li key={`${item.kind}:${item.label}`} className={item.active && running ? 'is-active' : undefined}>
              {item.kind === 'searching' ? <SearchOutlined aria-hidden="true" /> : <BookOutlined aria-hidden="true" />}
              <span>
                {item.kind === 'reading'
                  ? `${t(item.active ? 'scholarQa.readinging' : 'scholarQa.readingEnd')} \u300C${item.label}\u300D`
                  : `${t(item.active ? 'scholarQa.searchinging' : 'scholarQa.searchingEnd')} "${item.label}"`}
              </span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
