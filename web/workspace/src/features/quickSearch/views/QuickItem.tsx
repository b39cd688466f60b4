// One quick-search result: its title link, source line, snippet, journal tags and actions.
import '../quickSearch.css';
import { FireOutlined, RiseOutlined, TrophyOutlined } from '@ant-design/icons';
import { useLocation, useParams } from 'react-router-dom';

import { useAppDispatch } from '../../../store/hooks';
import { postQuickInteractionTrack } from '../../search';
import { safeHref } from '../links';
import type { QuickResult } from '../../../entities/quickSearch';
import { Tool } from './Tool';

export interface QuickItemProps {
  item: QuickResult;
  idx: number;
  startLoadTime: number;
  className?: string;
}

export function QuickItem({ item, idx, startLoadTime, className }: QuickItemProps) {
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const { uuid } = useParams();
  const jcr = item.jcr?.jcr;
  const ccf = item.jcr?.ccf;
  const onTitle = () =>
    void dispatch(postQuickInteractionTrack({ uuid, item, action_type: 'click_title', idx, start: startLoadTime, path: pathname }));
  return (
    <article className={['tsr-quick-item', className ?? ''].join(' ')}>
      <a className="tsr-quick-title" href={safeHref(item.link)} target="_blank" rel="noopener noreferrer" onClick={onTitle}>
        {item.title}
      </a>
      {item.publication_info?.summary && <div className="tsr-quick-summary">{item.publication_info.summary}</div>}
      {item.snippet && <p className="tsr-quick-snippet">{item.snippet}</p>}
      <div className="tsr-quick-tags">
        {jcr?.if_quartile && (
          <span className="tsr-tag">
            <TrophyOutlined /> {jcr.if_quartile}
          </span>
        )}
        {jcr?.if !== undefined && jcr?.if !== null && jcr?.if !== '' && (
          <span className="tsr-tag">
            <RiseOutlined /> IF:{jcr.if}
          </span>
        )}
        {ccf?.recommended_type && (
          <span className="tsr-tag">
            <FireOutlined /> CCF-{ccf.recommended_type}
          </span>
        )}
      </div>
      <Tool data={item} idx={idx} startLoadTime={startLoadTime} />
    </article>
  );
}
