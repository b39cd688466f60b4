// The sidebar's agent history.
import { LoadingOutlined, RobotOutlined, ThunderboltOutlined } from '@ant-design/icons';
import { Button, Spin, Tooltip } from 'antd';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';

import { inspirationService } from '../../../api/services';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppSelector } from '../../../store/hooks';
import { userSelectors } from '../../user/userSlice';
import { listOf } from '../../projects/listOf';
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
  const [entries, setEntries] = useState<HistoryEntry[]>([]);
  const [loading, setLoading] = useState(false);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setEntries(listOf<HistoryEntry>(await inspirationService.getWorkflowList(1, 100), 'data'));
    } catch (error) {
      console.error(error);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    if (!registered) return;
    void load();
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
      {loading ? (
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
