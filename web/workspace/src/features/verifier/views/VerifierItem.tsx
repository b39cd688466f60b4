// One verified paper: title, score and level, the information line, tags, the verdict and actions.
import { CheckCircleFilled, PieChartFilled } from '@ant-design/icons';
import { Checkbox, Tag } from 'antd';
import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { getMode } from '@tessarka/common/env';
import { isDesktopRuntime } from '@tessarka/common/desktop';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import type { SearchStreamEvent, VerificationContent, ChatReads } from '../../../entities/chat';
import { chatSelectors, getVerifierInfo1, levelText, paperOf } from '../../../entities/chat';
import { captureEvent, postDeepInteractionTrack } from '../../search';
import { sessionSelectors } from '../../../entities/session';
import { titleAddress } from './paperAddress';
import { VerifierItemTool } from './VerifierItemTool';
import './verifierItem.css';

export interface VerifierItemProps {
  item: VerificationContent & { idx: number };
  itemKey?: string;
  startLoadTime: number;
  selected?: boolean;
  onToggleSelect?: () => void;
  hiddenSelected?: boolean;
  currentMxAgentStart?: SearchStreamEvent | null;
}

export function VerifierItem({ item, startLoadTime, selected, onToggleSelect, hiddenSelected, currentMxAgentStart }: VerifierItemProps) {
  const { t, i18n } = useTranslation();
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const roundCount = useAppSelector((state: ChatReads) => chatSelectors.getCurrentSession(state)?.rounds.length ?? 0);
  const end = item.node.end as unknown as SearchStreamEvent;
  const paper = paperOf(item);
  const title = String(end?.data?.action ?? '');
  const rootId = String(currentMxAgentStart?.run_id ?? '');
  const address = titleAddress(end, rootId, i18n.language);
  const perfect = item.matchLevel === 'perfect';
  const jcr = (paper.jcr ?? {}) as Record<string, unknown>;
  const ccf = (paper.ccf ?? {}) as Record<string, unknown>;
  const score = Number(paper.final_score);

  const openTitle = (event: MouseEvent) => {
    event.preventDefault();
    captureEvent('search_result_clicked', { search_session_id: sessionId, match_result: item.matchLevel, round: roundCount });
    void dispatch(postDeepInteractionTrack({ start: startLoadTime, end, idx: item.idx, path: pathname, action_type: 'click_title' }));
    window.open(address, '_blank', 'noopener');
  };

  return (
    <article className="tsr-verifier-item" data-run-id={item.nodeId}>
      <header className="tsr-verifier-item__head">
        {!hiddenSelected && <Checkbox checked={!!selected} onChange={onToggleSelect} aria-label={title} />}
        <a
          className="tsr-verifier-item__title"
          href={address}
          target={isDesktopRuntime() ? undefined : '_blank'}
          rel="noopener noreferrer"
          onClick={openTitle}
        >
          {title}
        </a>
        {getMode() !== 'production' && Number.isFinite(score) && (
          <span className="tsr-verifier-item__score">{(score * 100).toFixed(1)}%</span>
        )}
        <span className={`tsr-verifier-level tsr-verifier-level--${perfect ? 'perfect' : 'partial'}`}>
          {perfect ? <CheckCircleFilled /> : <PieChartFilled />} {levelText(t, item.matchLevel)}
        </span>
      </header>
      <p className="tsr-verifier-item__info">{getVerifierInfo1(item)}</p>
      <div className="tsr-verifier-item__tags">
        {!!jcr.if_quartile && <Tag>{String(jcr.if_quartile)}</Tag>}
        {jcr.if !== undefined && jcr.if !== null && jcr.if !== '' && <Tag>{`IF:${String(jcr.if)}`}</Tag>}
        {!!ccf.recommended_type && <Tag>{`CCF-${String(ccf.recommended_type)}`}</Tag>}
      </div>
      <div className="tsr-verifier-item__verdict">
        <span className={`tsr-verifier-level tsr-verifier-level--${perfect ? 'perfect' : 'partial'}`}>
          {perfect ? <CheckCircleFilled /> : <PieChartFilled />}
        </span>
        <span>{item.content}</span>
      </div>
      <VerifierItemTool end={end} idx={item.idx} startLoadTime={startLoadTime} />
    </article>
  );
}
