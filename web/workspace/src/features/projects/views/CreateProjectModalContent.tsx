// The "Create New Project" form.
import { Button, Input, Modal, message } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { claimFailure, failureText, isFailure } from '../../../lib/failure';
import { useAppDispatch } from '../../../store/hooks';
import { createProject, type ProjectRecord } from '../projectsSlice';

export interface CreateProjectModalContentProps {
  open: boolean;
  onCancel: () => void;
  onCreated: (project: ProjectRecord) => Promise<void> | void;
}

export function CreateProjectModalContent({ open, onCancel, onCreated }: CreateProjectModalContentProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const [name, setName] = useState('');
  const [description, setDescription] = useState('');
  const [busy, setBusy] = useState(false);
  const ready = name.trim() !== '' && description.trim() !== '';

  const submit = async () => {
    setBusy(true);
    try {
      const project = await dispatch(createProject({ name, description })).unwrap();
      getGlobalEventBus().emit(EVENT_BUS_KEY.refreshProjectsList);
      await onCreated(project);
    } catch (error) {
      // The dialog tells the failure itself; what a creation that went through then threw goes
      // to the log.
      setBusy(false);
      if (isFailure(error)) void message.error(failureText(t, claimFailure(error)));
      else console.error('[projects] after the creation:', error);
    }
  };

  return (
    <Modal
      open={open}
      width={400}
      centered
      title={t('projects.createNewProject')}
      maskClosable={!busy}
      closable
      closeIcon={<span aria-label={t('projects.close')}>✕</span>}
      onCancel={busy ? undefined : onCancel}
      footer={[
        <Button key="cancel" disabled={busy} onClick={onCancel}>
          {t('projects.cancel')}
        </Button>,
        <Button key="create" type="primary" loading={busy} disabled={!ready} onClick={() => void submit()}>
          {t('projects.createProject')}
        </Button>,
      ]}
    >
      <p className="tsr-modal-tip">{t('projects.createTip')}</p>
      <label className="tsr-field">
        <span>
          {t('projects.projectName')} <span className="tsr-required">*</span>
        </span>
        <Input
          value={name}
          maxLength={100}
          disabled={busy}
          placeholder={t('projects.projectNamePlaceholder')}
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <label className="tsr-field">
        <span>
          {t('projects.description')} <span className="tsr-required">*</span>
        </span>
        <Input.TextArea
          value={description}
          maxLength={500}
          rows={4}
          disabled={busy}
          placeholder={t('projects.descriptionPlaceholder')}
          onChange={(event) => setDescription(event.target.value)}
        />
      </label>
    </Modal>
  );
}
