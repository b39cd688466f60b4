// The sidebar's agent history.
import { LoadingOutlined, RobotOutlined, ThunderboltOutlined } from '@ant-design/icons';
import { Button, Spin, Tooltip } from 'antd';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';

import { inspirationService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppSelector } from '../../../store/hooks';
import { userSelectors, useSessionLoad } from '../../../entities/user';
import { listOf } from '../../projects';
import { useStartInspiration } from '../hooks/useStartInspiration';

interface HistoryEntry {
  workflowId: string;
  title?: string;
  workflowType?: string;
  status?: string;
  runTask?: { status?: string } | null;
}

export function InspirationSession() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { id } = useParams();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const { startInspiration, isGenerating } = useStartInspiration();
  const history = useSessionLoad(
    async () => listOf<HistoryEntry>(await inspirationService.getWorkflowList(1, 100), 'data'),
    [],
    registered,
  );
  const entries = history.data ?? [];
  const load = history.reload;

  useEffect(() => {
    if (!registered) return;
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.refreshInspirationList, () => void load());
    return () => subscription.unsubscribe();
  }, [registered, load]);

  const newAgent = async () => {
    await startInspiration(undefined, 'universal_agent_deepseek');
    void load();
  };

  return (
    <nav className="tsr-inspiration-session">
      <header>
        <span>{t('inspiration.history.title')}</span>
        {registered && (
          <Button size="small" loading={isGenerating} onClick={() => void newAgent()}>
            {t('inspiration.history.newAgent')}
          </Button>
        )}
      </header>
      {history.state === 'failed' ? (
        <LoadFailed onRetry={history.retry} />
      ) : history.state === 'loading' ? (
        <Spin />
      ) : entries.length === 0 ? (
        <p className="tsr-empty">{t('inspiration.history.empty')}</p>
      ) : (
        <ul>
          {entries.map((entry) => {
            const status = entry.runTask?.status ?? entry.status;
            const live = status === 'running' || status === 'pending';
            const deepseek = entry.workflowType === 'universal_agent_deepseek';
            const title = entry.title || t('inspiration.history.untitled');
            return (
              <li key={entry.workflowId}>
                <button
                  type="button"
                  className={entry.workflowId === id ? 'tsr-history-entry active' : 'tsr-history-entry'}
                  aria-current={entry.workflowId === id ? 'page' : undefined}
                  onClick={() => navigate(`/app/agent/${encodeURIComponent(entry.workflowId)}`)}
                >
                  <span aria-hidden="true" className={live ? 'tsr-live' : undefined}>
                    {live ? <LoadingOutlined /> : deepseek ? <ThunderboltOutlined /> : <RobotOutlined />}
                  </span>
                  <Tooltip title={title}>
                    <span className="tsr-ellipsis">{title}</span>
                  </Tooltip>
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </nav>
  );
}
