// "/app/projects": the user's research projects as cards.
import { DeleteOutlined, LoadingOutlined } from '@ant-design/icons';
import { Button, Spin } from 'antd';
import dayjs from '../../../dates';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { collectionService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import { LoginLayout, userSelectors } from '../../../entities/user';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { showCreateProjectModal } from '../projectModals';
import { fetchProjects, projectsSelectors, type ProjectRecord } from '../projectsSlice';

export const PROJECTS_LOGIN_IMAGE = '/assets/projects_need_login-DW7ff_He.svg';

/** The detail address of a project, its name and description carried as query values. */
export function projectDetailPath(project: ProjectRecord): string {
  const name = encodeURIComponent(project.name ?? '');
  const description = encodeURIComponent(project.extra_info?.description ?? '');
  return `/app/project/${encodeURIComponent(project.id)}?t=${name}&d=${description}`;
}

function ProjectCard({ project, onDeleted }: { project: ProjectRecord; onDeleted: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [deleting, setDeleting] = useState(false);
  const description = project.extra_info?.description;

  const remove = async (event: React.MouseEvent) => {
    event.stopPropagation();
    setDeleting(true);
    try {
      await collectionService.deleteCollection({ id: project.id, mode: 'with_items' });
      onDeleted();
    } catch (error) {
      console.error(error);
    } finally {
      setDeleting(false);
    }
  };

  return (
    <article className="tsr-project-card" role="link" tabIndex={0} onClick={() => navigate(projectDetailPath(project))}>
      <h3>{project.name}</h3>
      {description && <p>{description}</p>}
      <footer>
        <span>
          {t('projects.created')} {project.created_at ? dayjs(project.created_at).format('YYYY-MM-DD') : ''}
        </span>
        <Button
          type="text"
          aria-label={t('projects.deleteProject')}
          icon={deleting ? <LoadingOutlined spin /> : <DeleteOutlined />}
          disabled={deleting}
          onClick={(event) => void remove(event)}
        />
      </footer>
    </article>
  );
}

export function ProjectsList() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const registered = useAppSelector(userSelectors.isRegisteredLogin);
  const projects = useAppSelector(projectsSelectors.projects);
  const status = useAppSelector(projectsSelectors.status);

  useEffect(() => {
    if (registered) void dispatch(fetchProjects());
  }, [dispatch, registered]);

  if (!registered) return <LoginLayout img={PROJECTS_LOGIN_IMAGE} text={t('projects.needLogin')} />;

  const reload = () => void dispatch(fetchProjects());
  return (
    <main className="tsr-projects">
      <header>
        <h1>{t('projects.researchProjects')}</h1>
        <span>{t('projects.projectCount', { count: projects.length })}</span>
        <Button type="primary" onClick={() => void showCreateProjectModal().then(reload)}>
          {t('projects.newProject')}
        </Button>
      </header>
      <Spin spinning={status === 'loading' || status === 'idle'}>
        {status === 'failed' ? (
          <LoadFailed onRetry={reload} />
        ) : status !== 'succeeded' ? (
          <div className="tsr-loading-placeholder" style={{ minHeight: 160 }} />
        ) : projects.length === 0 ? (
          <p className="tsr-empty">{t('projects.noProjects')}</p>
        ) : (
          <div className="tsr-project-cards">
            {projects.map((project) => (
              <ProjectCard key={project.id} project={project} onDeleted={reload} />
            ))}
          </div>
        )}
      </Spin>
    </main>
  );
}

export function ProjectsPage() {
  return <ProjectsList />;
}
