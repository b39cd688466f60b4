// The sidebar's project list.
import { FolderOutlined, PlusOutlined } from '@ant-design/icons';
import { Button, Spin, Tooltip } from 'antd';
import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { userSelectors } from '../../../entities/user';
import { showCreateProjectModal } from '../projectModals';
import { fetchProjects, projectsSelectors } from '../projectsSlice';

export function ProjectSession() {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { projectId } = useParams();
  const signedIn = useAppSelector(userSelectors.isLogin);
  const projects = useAppSelector(projectsSelectors.projects);
  const status = useAppSelector(projectsSelectors.status);

  useEffect(() => {
    if (!signedIn) return;
    void dispatch(fetchProjects());
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.refreshProjectsList, () => void dispatch(fetchProjects()));
    return () => subscription.unsubscribe();
  }, [dispatch, signedIn]);

  let body: React.ReactNode;
  if (status === 'loading' || (signedIn && status === 'idle')) body = <Spin />;
  else if (status === 'failed') body = <LoadFailed onRetry={() => void dispatch(fetchProjects())} />;
  else if (projects.length === 0) body = <p className="tsr-empty">{t('projects.noProjects')}</p>;
  else
    body = (
      <ul>
        {projects.map((project) => (
          <li key={project.id}>
            <button
              type="button"
              className={project.id === projectId ? 'tsr-project-entry active' : 'tsr-project-entry'}
              aria-current={project.id === projectId ? 'page' : undefined}
              onClick={() => navigate(`/app/project/${encodeURIComponent(project.id)}`)}
            >
              <FolderOutlined aria-hidden="true" />
              <Tooltip title={project.name}>
                <span className="tsr-ellipsis">{project.name}</span>
              </Tooltip>
            </button>
          </li>
        ))}
      </ul>
    );

  return (
    <nav className="tsr-project-session">
      <header>
        <span>{t('projects.projects')}</span>
        {signedIn && (
          <Button type="text" icon={<PlusOutlined />} aria-label={t('projects.addProject')} onClick={() => void showCreateProjectModal()} />
        )}
      </header>
      {body}
    </nav>
  );
}
