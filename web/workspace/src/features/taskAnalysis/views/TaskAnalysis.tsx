// The task panel of a deep-search round: the queries, the criteria and the search progress, with
// editing once the round has ended and "Re-Search" with the edited task.
import { CheckCircleFilled, LoadingOutlined } from '@ant-design/icons';
import { Button } from 'antd';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams } from 'react-router-dom';

import { getItem, STORAGE_KEYS } from '@tessarka/common/storage';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { CompletionAction } from '../../../utils/enums';
import { isUUID, uuidToBase62 } from '../../../utils/sessionId';
import { extractJsonFromMarkdown } from '../../agent/stepContent';
import { Agent } from '../../agent/views/Agent';
import { chatActions, chatSelectors, type EventNode } from '../../../entities/chat';
import { useSearchSession } from '../../search/hooks/useSearchSession';
import { useSse } from '../../search/hooks/useSse';
import { postSearchTrack } from '../../search/searchThunks';
import { sessionActions, sessionSelectors } from '../../../entities/session';
import { tasksActions, tasksSelectors } from '../../tasks/tasksSlice';
import { useTaskAnalysis } from '../hooks/useTaskAnalysis';
import { criterionText, findVerifyAgentNode, lastEndedSteps, queryText, shortSessionPath, stageStatuses, VISIBLE_ITEMS } from '../taskModel';
import { ActionButtons } from './ActionButtons';
import { BottomActions } from './BottomActions';
import { ConfirmModal } from './ConfirmModal';
import { EditModal } from './EditModal';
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

type Kind = 'query' | 'criteria';

export function TaskAnalysis({ fatherNodes, selectedNode, onNodeClick, onExposeActions }: TaskAnalysisProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { pathname, search } = useLocation();
  const { uuid, slug } = useParams();
  const round = useAppSelector(chatSelectors.getCurrentRound);
  const sessionId = useAppSelector(sessionSelectors.currentSessionId);
  const uiKey = uuid ?? round?.id ?? '';
  const ui = useAppSelector(tasksSelectors.getSessionUi(uiKey));
  const task = useTaskAnalysis(fatherNodes, round);
  const { createNewSearchSession } = useSearchSession();
  const { sendRequest } = useSse();
  const container = useRef<HTMLDivElement>(null);
  const anchors = [useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null), useRef<HTMLDivElement>(null)];
  const [edit, setEdit] = useState<{ open: boolean; kind: Kind; index: number | null; text: string }>({
    open: false,
    kind: 'query',
    index: null,
    text: '',
  });
  const [remove, setRemove] = useState<{ open: boolean; kind: Kind; index: number; text: string }>({
    open: false,
    kind: 'query',
    index: 0,
    text: '',
  });
  const [clicked, setClicked] = useState(false);

  const root = round?.rootNode;
  const roundEnded = !!(root?.end || root?.error || root?.cancel || round?.settled);
  const editable = !round || roundEnded;
  // A shared session is shown read-only: no edits and no Re-Search on its page.
  const canEdit = editable && !pathname.startsWith('/app/shared');
  const statuses = stageStatuses(fatherNodes, roundEnded);

  useEffect(() => setClicked(false), [round?.id]);

  // Until the user picks something, the selection follows the stream.
  useEffect(() => {
    if (clicked || !onNodeClick) return;
    for (let i = fatherNodes.length - 1; i >= 0; i -= 1) {
      const node = fatherNodes[i];
      if (findVerifyAgentNode([node]) && node.end) {
        const count = task.queriesList.length;
        onNodeClick(1, count > 0 ? count - 1 : null);
        return;
      }
      if (node.start?.name === 'executor_agent') {
        onNodeClick(1, null);
        return;
      }
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [clicked, fatherNodes, task.queriesList.length]);

  // The short address once the session's slug is known.
  useEffect(() => {
    if (!task.tasksDone || slug || !uuid || !pathname.startsWith('/app/search')) return;
    const slugNode = fatherNodes.find((node) => node.start?.name === 'slug_agent' && node.end);
    const content = slugNode?.end?.data?.content;
    const parsed = (typeof content === 'string' ? extractJsonFromMarkdown(content) : content) as
      | { slug?: unknown }
      | null
      | undefined;
    const found = typeof parsed?.slug === 'string' && parsed.slug ? parsed.slug : null;
    if (!found) return;
    navigate(`${shortSessionPath(uuid, found, uuidToBase62, isUUID)}${search}`, { replace: true });
  }, [fatherNodes, navigate, pathname, search, slug, task.tasksDone, uuid]);

  const reSearch = async () => {
    const question = String(task.currentTask.original_query ?? '').trim();
    if (!question) return;
    try {
      const parent = sessionId ?? uuid ?? round?.id ?? '';
      const category = String(getItem(STORAGE_KEYS.SEARCH_CATEGORY) ?? '') || 'search';
      const session = await createNewSearchSession(question, category);
      if (!session?.uuid) return;
      dispatch(sessionActions.insertSearchSession({ ...session, title: question }));
      void dispatch(postSearchTrack({ uuid: session.uuid, searchType: 'research', query: question }));
      dispatch(chatActions.sendMessage({ sessionId: session.uuid, message: question }));
      navigate(`/app/search/${session.uuid}`);
      const editedType = task.editedType;
      void sendRequest(question, {
        sessionId: session.uuid,
        metadata: {
          stream: false,
          search_scholar: true,
          slow_search: true,
          ...(editedType ? { edited_task: { task: task.currentTask, parent_session: parent, edited_type: editedType } } : {}),
          limit: 20,
          offset: 0,
          'x-billing': CompletionAction.Edit,
        },
      });
    } catch (error) {
      console.error('Re-Search create-new-session failed', error);
    }
  };

  const latest = useRef({ reSearch, reset: task.resetToOrigin });
  latest.current = { reSearch, reset: task.resetToOrigin };
  useEffect(() => {
    onExposeActions?.({ onReset: () => latest.current.reset(), onReSearch: () => void latest.current.reSearch(), enabled: task.isDirty });
  }, [onExposeActions, task.isDirty]);

  const setUi = (patch: Record<string, unknown>) => dispatch(tasksActions.updateSessionUi({ sessionId: uiKey, ui: patch }));

  const listOf = (kind: Kind) => (kind === 'query' ? task.queriesList.map(queryText) : task.criteriaList.map(criterionText));

  const renderList = (kind: Kind) => {
    const texts = listOf(kind);
    const section = kind === 'query' ? 'tasks' : 'criteria';
    const showAll = ui.showAll[section];
    const shown = showAll ? texts : texts.slice(0, VISIBLE_ITEMS);
    return (
      <ul className="tsr-task-list">
        {shown.map((text, index) => {
          const selected = kind === 'query' && selectedNode?.nodeIndex === 1 && selectedNode.childIndex === index;
          return (
            <li key={`${kind}-${index}`} className={`tsr-task-item${selected ? ' tsr-task-item--selected' : ''}`}>
              <span
                className="tsr-task-item__text"
                title={text}
                onClick={() => {
                  if (kind !== 'query') return;
                  setClicked(true);
                  onNodeClick?.(1, index);
                }}
              >
                # {text}
              </span>
              {canEdit && (
                <ActionButtons
                  onEdit={() => setEdit({ open: true, kind, index, text })}
                  onDelete={() => setRemove({ open: true, kind, index, text })}
                  deleteDisabled={texts.length <= 1}
                  deleteDisabledTitle={t('workflow.minOneQueryCriteria')}
                />
              )}
            </li>
          );
        })}
        {texts.length > VISIBLE_ITEMS && (
          <li>
            <Button type="link" size="small" onClick={() => setUi({ showAll: { [section]: !showAll } })}>
              {showAll ? t('workflow.fold') : t('workflow.more')}
            </Button>
          </li>
        )}
        {canEdit && (
          <li>
            <Button type="link" size="small" onClick={() => setEdit({ open: true, kind, index: null, text: '' })}>
              {kind === 'query' ? t('workflow.addQuery') : t('workflow.addCriteria')}
            </Button>
          </li>
        )}
      </ul>
    );
  };

  const steps = useMemo(() => lastEndedSteps(fatherNodes), [fatherNodes]);
  const stage3Selected = !selectedNode || selectedNode.childIndex === null || selectedNode.childIndex === undefined;

  const applyEdit = (text: string) => {
    const { kind, index } = edit;
    if (kind === 'query') {
      if (index === null) task.addQuery(text);
      else task.editQuery(index, text);
    } else if (index === null) task.addCriteria(text);
    else task.editCriteria(index, text);
    setEdit((e) => ({ ...e, open: false }));
  };

  const validate = (text: string) => {
    const ignore = edit.index ?? undefined;
    if (edit.kind === 'query') return task.checkQueryDuplicate(text, ignore) ? t('workflow.duplicateQuery') : null;
    return task.checkCriteriaDuplicate(text, ignore) ? t('workflow.duplicateCriteria') : null;
  };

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
            {ui.expandedSections.tasks && renderList('query')}
          </div>
          <div className="tsr-task-stage" ref={anchors[1]}>
            <button
              type="button"
              className="tsr-task-stage__title"
              onClick={() => setUi({ expandedSections: { criteria: !ui.expandedSections.criteria } })}
            >
              <span className="tsr-task-stage__number">2</span> {t('workflow.validateConditions')}
            </button>
            {ui.expandedSections.criteria && renderList('criteria')}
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
        onValidate={validate}
        onOk={applyEdit}
        onCancel={() => setEdit((e) => ({ ...e, open: false }))}
      />
      <ConfirmModal
        open={remove.open}
        title={remove.kind === 'query' ? t('workflow.deleteQuery') : t('workflow.deleteCriteria')}
        content={t('workflow.confirmDelete', { text: remove.text })}
        confirmText={t('workflow.delete')}
        cancelText={t('workflow.cancel')}
        onOk={() => {
          if (remove.kind === 'query') task.deleteQuery(remove.index);
          else task.deleteCriteria(remove.index);
          setRemove((r) => ({ ...r, open: false }));
        }}
        onCancel={() => setRemove((r) => ({ ...r, open: false }))}
      />
    </section>
  );
}
