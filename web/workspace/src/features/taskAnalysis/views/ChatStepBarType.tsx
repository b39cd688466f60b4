// One line of status for the current round's steps, with a detail list and the full workflow dialog.
import { CheckCircleFilled, ClockCircleOutlined, ExclamationCircleFilled, LoadingOutlined, ZoomInOutlined, ZoomOutOutlined } from '@ant-design/icons';
import { Button, Modal } from 'antd';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppSelector } from '../../../store/hooks';
import { tasksSelectors, type TasksReads } from '../../tasks';
import {
  buildStepList,
  stepBarHeadline,
  type StepStatus,
  useCurrentRound,
  useIsLibraryChat,
} from '../../agent';
import { ChatStep } from './ChatStep';
import './chatStep.css';

const NO_CRITERIA: unknown[] = [];

const STATUS_ICONS: Record<StepStatus, JSX.Element> = {
  done: <CheckCircleFilled style={{ color: '#0079FF' }} />,
  running: <LoadingOutlined />,
  pending: <ClockCircleOutlined style={{ color: '#98a2b3' }} />,
  stopped: <ExclamationCircleFilled style={{ color: '#b45309' }} />,
};

export function ChatStepBarType({ className }: { className?: string }) {
  const { t } = useTranslation();
  const isLibraryChat = useIsLibraryChat();
  const round = useCurrentRound();
  const criteria = useAppSelector((state: TasksReads) => tasksSelectors.getCurrentTask(state, isLibraryChat)?.criteria ?? NO_CRITERIA);
  const [open, setOpen] = useState(false);
  const [dialog, setDialog] = useState(false);

  const labels = useMemo(
    () => ({
      understandProblem: t('workflow.understandProblem'),
      decomposeProblem: t('workflow.decomposeProblem'),
      validateConditions: t('workflow.validateConditions'),
      searchValidate: t('workflow.searchValidate'),
    }),
    [t],
  );
  // The store's rounds are immutable: a round with new steps is a new round.
  const entries = useMemo(() => buildStepList(round, criteria, labels), [round, criteria, labels]);
  // The result list's own words for a run that is over, so the bar and the list say the same.
  const shown = stepBarHeadline(round, entries, {
    completed: t('chat.verificationCompleted'),
    interrupted: t('chat.verificationInterrupted'),
  });
  if (!shown) return null;
  const toggleLabel = t(open ? 'workflow.hideSteps' : 'workflow.showSteps');

  return (
    <div className={['tsr-step-bar', className].filter(Boolean).join(' ')}>
      <div className="tsr-step-bar-line">
        {/* The shown step's state, so a finished run reads as finished and a running one as running. */}
        <span className="tsr-step-bar-status" role="img" aria-label={t(`workflow.stepStatus.${shown.status}`)} data-status={shown.status}>
          {STATUS_ICONS[shown.status]}
        </span>
        <span className="tsr-step-bar-text" data-testid="step-bar-text">
          {shown.title}
        </span>
        <Button
          type="text"
          size="small"
          className="tsr-step-bar-toggle"
          aria-label={toggleLabel}
          aria-expanded={open}
          icon={open ? <ZoomOutOutlined /> : <ZoomInOutlined />}
          onClick={() => setOpen((value) => !value)}
        >
          {toggleLabel}
        </Button>
      </div>
      {open && (
        <div className="tsr-step-bar-panel">
          <div className="tsr-step-bar-panel-head">
            <Button type="link" size="small" onClick={() => setDialog(true)}>
              {t('search.advancedSearch')}
            </Button>
          </div>
          <ol className="tsr-step-bar-list">
            {entries.map((entry) => (
              <li key={entry.key} data-status={entry.status}>
                <span role="img" aria-label={t(`workflow.stepStatus.${entry.status}`)}>
                  {STATUS_ICONS[entry.status]}
                </span>
                <span>{entry.title}</span>
              </li>
            ))}
          </ol>
        </div>
      )}
      <Modal
        open={dialog}
        title={t('search.advancedSearch')}
        width={800}
        footer={null}
        onCancel={() => setDialog(false)}
        styles={{ body: { maxHeight: '70vh', overflowY: 'auto' } }}
        destroyOnClose
      >
        <ChatStep />
      </Modal>
    </div>
  );
}
