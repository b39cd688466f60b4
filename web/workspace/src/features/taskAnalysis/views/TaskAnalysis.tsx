// The task panel of a deep-search round: the queries, the criteria and the search progress, with
// editing once the round has ended and "Re-Search" with the edited task.
import { CheckCircleFilled, LoadingOutlined } from '@ant-design/icons';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams } from 'react-router-dom';

import { useEffectEvent } from '../../../lib/useEffectEvent';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { isUUID, uuidToBase62 } from '../../../utils/sessionId';
import { Agent } from '../../agent';
import { chatSelectors, type EventNode } from '../../../entities/chat';
import { tasksActions, tasksSelectors } from '../../tasks';
import { useReSearch } from '../hooks/useReSearch';
import { useTaskAnalysis } from '../hooks/useTaskAnalysis';
import { useTaskDialogs } from '../hooks/useTaskDialogs';
import { criterionText, followedSelection, lastEndedSteps, queryText, sessionSlugOf, shortSessionPath, stageStatuses } from '../taskModel';
import { BottomActions } from './BottomActions';
import { ConfirmModal } from './ConfirmModal';
import { EditModal } from './EditModal';
import { TaskList, type TaskListKind } from './TaskList';
import { VerticalConnectedIcons } from './VerticalConnectedIcons';
import './taskAnalysis.css';

export interface SelectedNode {
  nodeIndex: number;
  childIndex?: number | null;
}

export interface TaskAnalysisProps {
  fatherNodes: EventNode[];
  selectedNode?: SelectedNode | null;
  onNodeClick?: (nodeIndex: number, childIndex?: number | null) => void;
  selectedTaskIndex?: number | null;
  onExposeActions?: (actions: { onReset: () => void; onReSearch: () => void; enabled: boolean }) => void;
}

export function TaskAnalysis({ fatherNodes, selectedNode, onNodeClick, onExposeActions }: TaskAnalysisProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { pathname, search } = useLocation();
  const { uuid, slug } = useParams();
  const round = useAppSelector(chatSelectors.getCurrentRound);
  const uiKey = uuid ?? round?.id ?? '';
  const ui = useAppSelector(tasksSelectors.getSessionUi(uiKey));
  const task = useTaskAnalysis(fatherNodes, round);
  const reSearch = useReSearch(task);
  const dialogs = useTaskDialogs(task);
  const container = useRef<HTMLDivElement>(null);
  const anchors = [useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null)];
  const [clicked, setClicked] = useState(false);

  const root = round?.rootNode;
  const roundEnded = !!(root?.end || root?.error || root?.cancel || round?.settled);
  const editable = !round || roundEnded;
  // A shared session is shown read-only: no edits and no Re-Search on its page.
  const canEdit = editable && !pathname.startsWith('/app/shared');
  const statuses = stageStatuses(fatherNodes, roundEnded);

  useEffect(() => setClicked(false), [round?.id]);

  // Until the user picks something, the selection follows the stream (a new handler alone selects nothing).
  const select = useEffectEvent((nodeIndex: number, childIndex?: number | null) => onNodeClick?.(nodeIndex, childIndex));
  useEffect(() => {
    if (clicked) return;
    const selection = followedSelection(fatherNodes, task.queriesList.length);
    if (selection) select(selection.nodeIndex, selection.childIndex);
  }, [clicked, fatherNodes, task.queriesList.length, select]);

  // The short address once the session's slug is known.
  useEffect(() => {
    if (!task.tasksDone || slug || !uuid || !pathname.startsWith('/app/search')) return;
    const found = sessionSlugOf(fatherNodes);
    if (!found) return;
    navigate(`${shortSessionPath(uuid, found, uuidToBase62, isUUID)}${search}`, { replace: true });
  }, [fatherNodes, navigate, pathname, search, slug, task.tasksDone, uuid]);

  const latest = useRef({ reSearch, reset: task.resetToOrigin });
  latest.current = { reSearch, reset: task.resetToOrigin };
  useEffect(() => {
    onExposeActions?.({ onReset: () => latest.current.reset(), onReSearch: () => void latest.current.reSearch(), enabled: task.isDirty });
  }, [onExposeActions, task.isDirty]);

  const setUi = (patch: Record<string, unknown>) => dispatch(tasksActions.updateSessionUi({ sessionId: uiKey, ui: patch }));

  const listOf = (kind: TaskListKind) => {
    const section = kind === 'query' ? 'tasks' : 'criteria';
    const showAll = ui.showAll[section];
    const selectedIndex = kind === 'query' && selectedNode?.nodeIndex === 1 ? (selectedNode.childIndex ?? null) : null;
    return (
      <TaskList
        kind={kind}
        texts={kind === 'query' ? task.queriesList.map(queryText) : task.criteriaList.map(criterionText)}
        showAll={showAll}
        canEdit={canEdit}
        selectedIndex={selectedIndex}
        onPick={(index) => {
          if (kind !== 'query') return;
          setClicked(true);
          onNodeClick?.(1, index);
        }}
        onToggleAll={() => setUi({ showAll: { [section]: !showAll } })}
        onEdit={(index, text) => dialogs.openEdit(kind, index, text)}
        onDelete={(index, text) => dialogs.openRemove(kind, index, text)}
      />
    );
  };

  const steps = useMemo(() => lastEndedSteps(fatherNodes), [fatherNodes]);
  const stage3Selected = !selectedNode || selectedNode.childIndex === null || selectedNode.childIndex === undefined;
  const { edit, remove } = dialogs;

  return (
    <section className="tsr-task-panel">
      <button
        type="button"
        className="tsr-task-panel__head"
        aria-expanded={ui.outerExpanded}
        onClick={() => setUi({ outerExpanded: !ui.outerExpanded })}
      >
        {editable ? <CheckCircleFilled className="tsr-task-panel__done" /> : <LoadingOutlined />}
        {t('workflow.taskExecutionDetails')}
      </button>
      {ui.outerExpanded && (
        <div className="tsr-task-panel__body" ref={container}>
          <VerticalConnectedIcons
            containerRef={container}
            points={statuses.map((status, i) => ({ key: String(i + 1), ref: anchors[i], status }))}
          />
          <div className="tsr-task-stage" ref={anchors[0]}>
            <button type="button" className="tsr-task-stage__title" onClick={() => setUi({ expandedSections: { tasks: !ui.expandedSections.tasks } })}>
              <span className="tsr-task-stage__number">1</span> {t('workflow.decomposeProblem')}
            </button>
            {ui.expandedSections.tasks && listOf('query')}
          </div>
          <div className="tsr-task-stage" ref={anchors[1]}>
            <button
              type="button"
              className="tsr-task-stage__title"
              onClick={() => setUi({ expandedSections: { criteria: !ui.expandedSections.criteria } })}
            >
              <span className="tsr-task-stage__number">2</span> {t('workflow.validateConditions')}
            </button>
            {ui.expandedSections.criteria && listOf('criteria')}
          </div>
          <div className={`tsr-task-stage${stage3Selected ? ' tsr-task-stage--selected' : ''}`} ref={anchors[2]}>
            <button
              type="button"
              className="tsr-task-stage__title"
              onClick={() => {
                setClicked(true);
                onNodeClick?.(1, null);
              }}
            >
              <span className="tsr-task-stage__number">3</span> {t('workflow.searchValidate')}
            </button>
            {steps.map((node) => (
              <Agent key={node.runId} agent={node} />
            ))}
          </div>
          {/* Reset is left to the parent (exposed above); the panel offers Re-Search once the round has ended. */}
          {canEdit && (
            <BottomActions
              showResetButton={false}
              isResearchEnabled={task.isDirty}
              onReset={task.resetToOrigin}
              onReSearch={() => void reSearch()}
            />
          )}
        </div>
      )}
      <EditModal
        open={edit.open}
        title={edit.kind === 'query' ? t('workflow.editQuery') : t('workflow.editCriteria')}
        placeholder={edit.kind === 'query' ? t('workflow.enterQuery') : t('workflow.enterCriteria')}
        initialValue={edit.text}
        onValidate={dialogs.validate}
        onOk={dialogs.applyEdit}
        onCancel={dialogs.closeEdit}
      />
      <ConfirmModal
        open={remove.open}
        title={remove.kind === 'query' ? t('workflow.deleteQuery') : t('workflow.deleteCriteria')}
        content={t('workflow.confirmDelete', { text: remove.text })}
        confirmText={t('workflow.delete')}
        cancelText={t('workflow.cancel')}
        onOk={dialogs.confirmRemove}
        onCancel={dialogs.closeRemove}
      />
    </section>
  );
}
