// The project's paper-reproduction experiments, with their live status.
import { DeleteOutlined } from '@ant-design/icons';
import { Button, Spin, Tag } from 'antd';
import dayjs from '../../../dates';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { projectsService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import { useSessionLoad } from '../../../entities/user';
import { useExperimentStatuses } from '../hooks/useExperimentStatuses';
import { AddExperimentModal } from './AddExperimentModal';

export interface ExperimentMapping {
  id: string;
  experiment_id: string;
  title?: string;
  created_at?: string;
}

const KNOWN_STATUSES = ['pending', 'running', 'done', 'failed', 'paused'];
const NO_MAPPINGS: ExperimentMapping[] = [];

export function Experiments({ collectionId, projectId }: { collectionId: string; projectId: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [adding, setAdding] = useState(false);
  const list = useSessionLoad(
    async () => {
      const answer = (await projectsService.projectGetExperiments(collectionId, 1, 100)) as { mappings?: ExperimentMapping[] } | null;
      return answer?.mappings ?? [];
    },
    [collectionId],
    !!collectionId,
  );
  const mappings = list.data ?? NO_MAPPINGS;
  const load = list.reload;

  const statuses = useExperimentStatuses(mappings.map((mapping) => mapping.experiment_id));

  const remove = async (mapping: ExperimentMapping) => {
    try {
      await projectsService.projectDeleteExperiment(mapping.id);
      await load();
    } catch (error) {
      console.error(error);
    }
  };

  return (
    <section className="tsr-project-experiments">
      <div className="tsr-tab-actions">
        <Button type="primary" onClick={() => navigate(`/app/tavrix?collection_id=${encodeURIComponent(projectId)}`)}>
          {t('projects.createExperiment')}
        </Button>
        <Button onClick={() => setAdding(true)}>{t('projects.addExperiment')}</Button>
      </div>
      <Spin spinning={list.state === 'loading'}>
        {list.state === 'failed' ? (
          <LoadFailed onRetry={list.retry} />
        ) : list.state === 'loading' && mappings.length === 0 ? (
          <div style={{ minHeight: 120 }} />
        ) : mappings.length === 0 ? (
          <p className="tsr-empty">{t('projects.noExperiments')}</p>
        ) : (
          mappings.map((mapping) => {
            const state = statuses[mapping.experiment_id] ?? { status: 'pending', papers: 0 };
            const known = KNOWN_STATUSES.includes(state.status) ? state.status : 'pending';
            return (
              <article
                key={mapping.id}
                className="tsr-experiment-card"
                role="link"
                tabIndex={0}
                onClick={() => window.open(`/app/tavrix/${encodeURIComponent(mapping.experiment_id)}`, '_blank')}
              >
                <h4>{mapping.title}</h4>
                <Tag className={`tsr-status-${known}`}>{t(`projects.status.${known}`)}</Tag>
                <span>{t('projects.citedPapers', { count: state.papers })}</span>
                <span>{mapping.created_at ? dayjs(mapping.created_at).format('YYYY-MM-DD') : ''}</span>
                <Button
                  type="text"
                  icon={<DeleteOutlined />}
                  aria-label={t('projects.deleteExperiment')}
                  onClick={(event) => {
                    event.stopPropagation();
                    void remove(mapping);
                  }}
                />
              </article>
            );
          })
        )}
      </Spin>
      <AddExperimentModal
        open={adding}
        projectId={projectId}
        existing={mappings.map((mapping) => mapping.experiment_id)}
        onClose={() => setAdding(false)}
        onAdded={() => void load()}
      />
    </section>
  );
}
