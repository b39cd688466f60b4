// Link existing reproduction workflows of the user to the project.
import { Button, Checkbox, Modal, Spin, message } from 'antd';
import dayjs from '../../../dates';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { tavrixService } from '../../../api/services';
import { LoadFailed } from '../../../components/LoadFailed';
import { useSessionLoad } from '../../../entities/user';
import { listOf } from '../listOf';

interface WorkflowSummary {
  workflowId?: string;
  id?: string;
  title?: string;
  literatureTask?: { createdAt?: string } | null;
}

const NO_WORKFLOWS: WorkflowSummary[] = [];

const workflowIdOf = (workflow: WorkflowSummary) => String(workflow.workflowId ?? workflow.id ?? '');

export interface AddExperimentModalProps {
  open: boolean;
  projectId: string;
  existing: string[];
  onClose: () => void;
  onAdded: () => void;
}

export function AddExperimentModal({ open, projectId, existing, onClose, onAdded }: AddExperimentModalProps) {
  const { t } = useTranslation();
  const [selected, setSelected] = useState<string[]>([]);
  const [busy, setBusy] = useState(false);
  // Each opening reads the list afresh (the load runs whenever the dialog turns open); until it
  // answers the dialog says it is loading, and a failed read says so with Retry (the empty text is
  // only for a list that loaded empty).
  const list = useSessionLoad(async () => listOf<WorkflowSummary>(await tavrixService.getWorkflowList(1, 100), 'data'), [], open);
  const workflows = list.data ?? NO_WORKFLOWS;

  useEffect(() => {
    if (open) setSelected([]);
  }, [open]);

  const add = async () => {
    setBusy(true);
    const chosen = workflows.filter((workflow) => selected.includes(workflowIdOf(workflow)));
    const results = await Promise.allSettled(
      chosen.map((workflow) =>
        tavrixService.linkExperimentToProject(workflowIdOf(workflow), projectId, workflow.title || workflowIdOf(workflow)),
      ),
    );
    const added = results.filter((result) => result.status === 'fulfilled').length;
    const failed = results.length - added;
    setBusy(false);
    if (added === 0 && failed > 0) {
      // Nothing was linked: the dialog stays with the choice, so the user can try again.
      void message.error(t('projects.addExperimentsFailed'));
      return;
    }
    if (added > 0) {
      if (failed > 0) void message.warning(t('projects.addedExperimentsPartial', { count: added, failed }));
      else void message.success(t('projects.addedExperiments', { count: added }));
      onAdded();
    }
    onClose();
  };

  return (
    <Modal
      open={open}
      centered
      title={t('projects.addExperiment')}
      maskClosable={!busy}
      closeIcon={<span aria-label={t('projects.close')}>✕</span>}
      onCancel={busy ? undefined : onClose}
      footer={[
        <Button key="cancel" disabled={busy} onClick={onClose}>
          {t('projects.cancel')}
        </Button>,
        <Button key="add" type="primary" loading={busy} disabled={selected.length === 0} onClick={() => void add()}>
          {t('projects.add')}
        </Button>,
      ]}
    >
      <p className="tsr-modal-tip">{t('projects.addExperimentTip')}</p>
      {list.state === 'failed' ? (
        <LoadFailed className="tsr-add-experiment-failed" onRetry={list.retry} />
      ) : list.state === 'loading' ? (
        <div className="tsr-add-experiment-loading" aria-busy="true">
          <Spin />
        </div>
      ) : workflows.length === 0 ? (
        <p className="tsr-empty">{t('projects.noExperimentsToAdd')}</p>
      ) : (
        workflows.map((workflow) => {
          const id = workflowIdOf(workflow);
          const linked = existing.includes(id);
          return (
            <div key={id} className="tsr-add-experiment-row">
              <Checkbox
                disabled={linked}
                checked={linked || selected.includes(id)}
                onChange={(event) =>
                  setSelected((current) => (event.target.checked ? [...current, id] : current.filter((value) => value !== id)))
                }
              >
                {workflow.title || id}
              </Checkbox>
              <span>{workflow.literatureTask?.createdAt ? dayjs(workflow.literatureTask.createdAt).format('YYYY-MM-DD') : ''}</span>
            </div>
          );
        })
      )}
    </Modal>
  );
}
