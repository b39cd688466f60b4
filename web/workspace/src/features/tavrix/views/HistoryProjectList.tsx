// The reproduction history: the first 20 workflows, each opening its detail page.
import { Button, Modal, Spin, message } from 'antd';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { projectsService, tavrixService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import { useCloseOnOutsidePress } from '../../../components/useCloseOnOutsidePress';
import { useAppDispatch } from '../../../store/hooks';
import { withSessionRefresh } from '../../../entities/user';
import { convertWorkflowToProject, type HistoryProject, type TavrixWorkflow } from '../tavrixLogic';

function listOfWorkflows(answer: unknown): TavrixWorkflow[] {
  const data = (answer as { data?: unknown })?.data ?? answer;
  const items = Array.isArray(data) ? data : (data as { items?: unknown })?.items;
  return Array.isArray(items) ? (items as TavrixWorkflow[]) : [];
}

const STATUS_ICONS: Record<string, string> = { running: '⏳', completed: '✅', paused: '⏸', failed: '❌', pending: '🕒' };

export function HistoryProjectItem({ project, onDelete }: { project: HistoryProject; onDelete: (id: string) => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [menuOpen, setMenuOpen] = useState(false);
  const menu = useRef<HTMLDivElement>(null);

  useCloseOnOutsidePress(menu, menuOpen, () => setMenuOpen(false));

  const confirmDelete = () => {
    setMenuOpen(false);
    Modal.confirm({
      title: t('tavrix.history.confirmTitle'),
      content: t('tavrix.history.confirmContent'),
      okText: t('tavrix.history.confirm'),
      cancelText: t('tavrix.history.cancel'),
      onOk: () => onDelete(project.id),
    });
  };

  return (
    <li className="tsr-history-item" data-status={project.status}>
      <button type="button" className="tsr-history-open" onClick={() => navigate(`/app/tavrix/${encodeURIComponent(project.id)}`)}>
        <span aria-hidden="true">{STATUS_ICONS[project.status]}</span>
        <span className="tsr-history-title">{project.title}</span>
        <span className={`tsr-badge tsr-badge-${project.status}`}>
          {project.status === 'running' && <span className="tsr-pulse" aria-hidden="true" />}
          {t(`tavrix.status.${project.status}`)}
        </span>
        <span className="tsr-history-meta">
          {project.status === 'running' ? (project.gpu ? t('tavrix.history.gpu', { name: project.gpu }) : '') : (project.date ?? '')}
        </span>
      </button>
      <div ref={menu} className="tsr-history-menu">
        <Button type="text" size="small" aria-label={t('tavrix.history.menu')} aria-expanded={menuOpen} onClick={() => setMenuOpen((open) => !open)}>
          ⋯
        </Button>
        {menuOpen && (
          <div role="menu">
            <button type="button" role="menuitem" onClick={confirmDelete}>
              {t('tavrix.history.delete')}
            </button>
          </div>
        )}
      </div>
    </li>
  );
}

export function HistoryProjectList() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const [projects, setProjects] = useState<HistoryProject[]>([]);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);

  const load = useCallback(async () => {
    setLoading(true);
    setFailed(false);
    try {
      const answer = await withSessionRefresh(dispatch, () => tavrixService.getWorkflowList(1, 20));
      setProjects(listOfWorkflows(answer).map(convertWorkflowToProject));
    } catch {
      setFailed(true);
    } finally {
      setLoading(false);
    }
  }, [dispatch]);

  useEffect(() => {
    void load();
  }, [load]);

  const remove = async (id: string) => {
    try {
      await tavrixService.deleteWorkflow(id);
      await projectsService.projectDeleteAllExperiment(id);
      setProjects((current) => current.filter((project) => project.id !== id));
    } catch {
      void message.error(t('tavrix.history.deleteFailed'));
    }
  };

  let body;
  if (loading) body = <Spin />;
  else if (failed) body = <LoadFailed text={t('tavrix.history.loadFailed')} onRetry={() => void load()} />;
  else if (projects.length === 0) body = <p className="tsr-empty">{t('tavrix.history.empty')}</p>;
  else
    body = (
      <ul className="tsr-history-list">
        {projects.map((project) => (
          <HistoryProjectItem key={project.id} project={project} onDelete={(id) => void remove(id)} />
        ))}
      </ul>
    );

  return (
    <section className="tsr-tavrix-history" aria-labelledby="tsr-tavrix-history-title">
      <header>
        <h2 id="tsr-tavrix-history-title">{t('tavrix.history.title')}</h2>
        <p>{t('tavrix.history.subtitle')}</p>
        <Button type="text" aria-label={t('tavrix.history.refresh')} onClick={() => void load()}>
          ↻
        </Button>
      </header>
      {body}
    </section>
  );
}
