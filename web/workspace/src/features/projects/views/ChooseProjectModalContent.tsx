// "Add to Project": pick one of the user's projects (or create one first).
import { Button, Modal, Radio, Spin } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { fetchProjects, projectsSelectors, type ProjectRecord } from '../projectsSlice';

export interface ChooseProjectModalContentProps {
  open: boolean;
  onCancel: () => void;
  onConfirm: (project: ProjectRecord) => Promise<void>;
  /** Opens the dialog that creates a project; resolves once it has been created. */
  onCreate: () => Promise<unknown>;
}

export function ChooseProjectModalContent({ open, onCancel, onConfirm, onCreate }: ChooseProjectModalContentProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const projects = useAppSelector(projectsSelectors.projects);
  const status = useAppSelector(projectsSelectors.status);
  const [chosen, setChosen] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    void dispatch(fetchProjects());
  }, [dispatch]);

  const confirm = async () => {
    const project = projects.find((candidate) => candidate.id === chosen);
    if (!project) return;
    setBusy(true);
    try {
      await onConfirm(project);
    } finally {
      setBusy(false);
    }
  };

  const createFirst = async () => {
    await onCreate();
    void dispatch(fetchProjects());
  };

  return (
    <Modal
      open={open}
      width={400}
      centered
      title={t('projects.addToProject')}
      maskClosable={!busy}
      closeIcon={<span aria-label={t('projects.close')}>✕</span>}
      onCancel={busy ? undefined : onCancel}
      footer={[
        <Button key="cancel" disabled={busy} onClick={onCancel}>
          {t('projects.cancel')}
        </Button>,
        <Button key="add" type="primary" loading={busy} disabled={!chosen} onClick={() => void confirm()}>
          {t('projects.addToProject')}
        </Button>,
      ]}
    >
      <p className="tsr-modal-tip">{t('projects.chooseTip')}</p>
      <Button onClick={() => void createFirst()}>{t('projects.createNewProject')}</Button>
      <Spin spinning={status === 'loading' || status === 'idle'}>
        {status === 'failed' ? (
          <LoadFailed onRetry={() => void dispatch(fetchProjects())} />
        ) : status !== 'succeeded' && projects.length === 0 ? (
          <div style={{ minHeight: 80 }} />
        ) : projects.length === 0 ? (
          <p className="tsr-empty">{t('projects.createFirst')}</p>
        ) : (
          <Radio.Group value={chosen} onChange={(event) => setChosen(event.target.value)} className="tsr-project-radios">
            {projects.map((project) => (
              <Radio key={project.id} value={project.id}>
                <span>{project.name}</span>
                {project.extra_info?.description && <small>{project.extra_info.description}</small>}
              </Radio>
            ))}
          </Radio.Group>
        )}
      </Spin>
    </Modal>
  );
}
