// "/app/agent": start the research agent, or watch a replay of a use case.
import { Badge, Button, Tooltip } from 'antd';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Navigate, useLocation, useParams } from 'react-router-dom';

import { useAppSelector } from '../../../store/hooks';
import { userSelectors } from '../../../entities/user';
import { useStartInspiration, type AgentWorkflowType } from '../hooks/useStartInspiration';
import { CaseGallery } from './CaseGallery';

export function InspirationPage() {
  const { t } = useTranslation();
  const location = useLocation();
  const tips = (location.state as { tips?: string } | null)?.tips;
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const { startInspiration, isGenerating } = useStartInspiration();
  const [pressed, setPressed] = useState<AgentWorkflowType | null>(null);
  const startedForTips = useRef(false);

  useEffect(() => {
    if (!tips || !registered || startedForTips.current) return;
    startedForTips.current = true;
    setPressed('universal_agent');
    void startInspiration(tips, 'universal_agent');
  }, [tips, registered, startInspiration]);

  const start = (type: AgentWorkflowType) => {
    setPressed(type);
    void startInspiration(tips, type);
  };

  return (
    <main className="tsr-inspiration-page">
      <h1>{t('inspiration.title')}</h1>
      <p>{t('inspiration.subtitle')}</p>
      <div className="tsr-inspiration-actions">
        <Button type="primary" disabled={isGenerating} onClick={() => start('universal_agent')}>
          {isGenerating && pressed === 'universal_agent' ? t('inspiration.starting') : t('inspiration.startAgent')}
        </Button>
        <Tooltip
          title={
            <div>
              <Badge count={t('inspiration.newBadge')} />
              <strong>{t('inspiration.deepseekTitle')}</strong>
              <div>{t('inspiration.deepseekDesc')}</div>
            </div>
          }
        >
          <Button disabled={isGenerating} onClick={() => start('universal_agent_deepseek')}>
            {isGenerating && pressed === 'universal_agent_deepseek' ? t('inspiration.starting') : t('inspiration.startDeepseek')}
          </Button>
        </Tooltip>
      </div>
      <p className="tsr-hint">{t('inspiration.runHint')}</p>
      <CaseGallery tips={tips} />
    </main>
  );
}

/** The former agent addresses lead to the current ones, replacing the history entry. */
export function RedirectToAgentDetail() {
  const { id } = useParams();
  return <Navigate replace to={id ? `/app/agent/${encodeURIComponent(id)}` : '/app/agent'} />;
}
