// The review panel of a search session: asks for a review preview once enough papers are
// verified, draws its taxonomy, and opens the full review in a new tab.
import { CloseOutlined, ExclamationCircleFilled, RightOutlined, StarFilled } from '@ant-design/icons';
import { Button, Divider } from 'antd';
import { useTranslation } from 'react-i18next';

import { useReviewPanel } from '../hooks/useReviewPanel';
import { GraphCountVerifyModal } from './GraphCountVerifyModal';
import { GraphGeneratingModal } from './GraphGeneratingModal';
import { MermaidComp } from './MermaidComp';
import './survey.css';

export interface GraphProps {
  hideClose?: boolean;
  showAll?: boolean;
  hideLine?: boolean;
  miniSize?: boolean;
}

export function GraphContent({ hideClose, showAll, hideLine, miniSize }: GraphProps) {
  const { t } = useTranslation();
  const panel = useReviewPanel();
  const { view, tree, verifiedCount, busy, close } = panel;

  const closeIcon = (
    <Button type="text" size="small" icon={<CloseOutlined />} aria-label={t('survey.close')} onClick={close} />
  );

  if (view === 'nothing') return null;
  if (view === 'error' || view === 'failed') {
    // A run that failed (the agent's error, a new preview that failed) is a failed generation; the
    // stored preview or the panel's own record that could not be read is a failed load.
    const generation = view === 'error' || panel.failure === 'preview';
    return (
      <div className="survey-graph-bar survey-graph-error" role="alert">
        <ExclamationCircleFilled aria-hidden="true" />
        <span>{t(generation ? 'survey.generateFailed' : 'survey.previewLoadFailed')}</span>
        <Button type="primary" size="small" onClick={view === 'error' ? () => void panel.retry() : panel.retryFailed}>
          {t('survey.retry')}
        </Button>
        {closeIcon}
      </div>
    );
  }
  if (view === 'generating') {
    return (
      <div className={['survey-graph-bar', miniSize ? 'survey-graph-bar-mini' : ''].filter(Boolean).join(' ')} role="status">
        <span>{t('survey.genrateBaseSearch')}</span>
        {closeIcon}
      </div>
    );
  }
  return (
    <div className={['survey-graph', showAll ? 'survey-graph-expanded' : ''].filter(Boolean).join(' ')} data-testid="survey-graph">
      {!hideClose && <div className="survey-graph-close">{closeIcon}</div>}
      <div className="survey-graph-title">
        <span>{tree?.title}</span>
        {!miniSize && (
          <span className="survey-graph-mark">
            <StarFilled aria-hidden="true" />
            {t('survey.AIMark')}
          </span>
        )}
      </div>
      {verifiedCount >= 5 && !miniSize && tree && <MermaidComp data={tree} content={panel.reviewText || null} papers={panel.papers} />}
      <Button type="primary" onClick={panel.generate} icon={<RightOutlined />} iconPosition="end">
        {t('survey.generate')}
      </Button>
      <GraphGeneratingModal
        perfectCount={verifiedCount}
        open={panel.generatingOpen}
        onClose={panel.closeGenerating}
        onConfirm={panel.confirm}
        loading={busy}
      />
      <GraphCountVerifyModal open={panel.countOpen} onClose={panel.closeCount} onConfirm={panel.confirm} loading={busy} />
      {tree && !hideLine && <Divider />}
    </div>
  );
}

export default GraphContent;
