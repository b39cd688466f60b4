// The read-only task panel of a library chat round: understanding the question, one stage per
// search query, and the final answer stage.
import { CheckCircleFilled, LoadingOutlined } from '@ant-design/icons';
import { useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { useCurrentRound } from '../../agent/hooks/useAgentRounds';
import { extractJsonFromMarkdown } from '../../agent/stepContent';
import { Agent } from '../../agent/views/Agent';
import { hasAgentEnd, type EventNode } from '../../../entities/chat';
import { tasksActions, tasksSelectors } from '../../tasks/tasksSlice';
import { lastEndedSteps, queryText, type StageStatus } from '../taskModel';
import type { TaskAnalysisProps } from './TaskAnalysis';
import { VerticalConnectedIcons } from './VerticalConnectedIcons';
import './taskAnalysis.css';

type Rec = Record<string, unknown>;

const contentOf = (node: EventNode | undefined): Rec => {
  const raw = node?.end?.data?.content;
  const value = typeof raw === 'string' ? extractJsonFromMarkdown(raw) : raw;
  return value && typeof value === 'object' ? (value as Rec) : {};
};

export function LibraryChatTaskAnalysis({ fatherNodes }: TaskAnalysisProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const container = useRef<HTMLDivElement>(null);
  const refs = useRef<Record<string, { current: HTMLDivElement | null }>>({});
  const anchor = (key: string) => (refs.current[key] ??= { current: null });
  const planner = fatherNodes.find((node) => node.start?.name === 'planner_agent');
  const tasks = Array.isArray(contentOf(planner).tasks) ? (contentOf(planner).tasks as Rec[]) : [];
  const uiKey = fatherNodes[0]?.runId ?? '';
  const ui = useAppSelector(tasksSelectors.getSessionUi(uiKey));
  const understood = !!planner?.end && tasks.length > 0;
  const searched = fatherNodes.some((node) =>
    node.children.some((child) => child.end?.event === 'onToolEnd' || child.start?.name === 'llm_agent'),
  );
  // The round has ended when its root has (end, error or cancel), not when each step so far has.
  const round = useCurrentRound();
  const ended = hasAgentEnd(round);
  const steps = useMemo(() => lastEndedSteps(fatherNodes), [fatherNodes]);
  const searchQueries = tasks.filter((task) => task?.function !== 'llm');
  const llmQuery = tasks.find((task) => task?.function === 'llm');

  const first: StageStatus = fatherNodes.length === 0 ? 'pending' : understood ? 'done' : 'loading';
  const queryStatus: StageStatus = searched ? 'done' : 'loading';
  const toggle = () => dispatch(tasksActions.updateSessionUi({ sessionId: uiKey, ui: { expandedSections: { tasks: !ui.expandedSections.tasks } } }));

  const points = [
    { key: 'understand', ref: anchor('understand'), status: first },
    ...(understood ? searchQueries.map((_, i) => ({ key: `q${i}`, ref: anchor(`q${i}`), status: queryStatus })) : []),
    ...(understood && searched && llmQuery ? [{ key: 'final', ref: anchor('final'), status: (ended ? 'done' : 'loading') as StageStatus }] : []),
  ];

  return (
    <section className="tsr-task-panel">
      <button
        type="button"
        className="tsr-task-panel__head"
        aria-expanded={ui.outerExpanded}
        onClick={() => dispatch(tasksActions.updateSessionUi({ sessionId: uiKey, ui: { outerExpanded: !ui.outerExpanded } }))}
      >
        {ended ? <CheckCircleFilled className="tsr-task-panel__done" /> : <LoadingOutlined />}
        {t('workflow.taskExecutionDetails')}
      </button>
      {ui.outerExpanded && (
        <div className="tsr-task-panel__body" ref={container}>
          <VerticalConnectedIcons containerRef={container} points={points as never} />
          <div className="tsr-task-stage" ref={anchor('understand') as never}>
            <button type="button" className="tsr-task-stage__title" onClick={toggle}>
              <span className="tsr-task-stage__number">1</span> {t('workflow.understandProblem')}
            </button>
          </div>
          {understood &&
            ui.expandedSections.tasks &&
            searchQueries.map((task, i) => {
              const next = searchQueries[i + 1];
              const lastOfRun = task.function === 'search' && next?.function !== 'search';
              return (
                <div key={`q${i}`} className="tsr-task-stage" ref={anchor(`q${i}`) as never}>
                  <button type="button" className="tsr-task-stage__title" onClick={toggle}>
                    <span className="tsr-task-stage__number">{i + 2}</span> {queryText(task)}
                  </button>
                  {lastOfRun && steps.length > 0 && <Agent agent={steps[0]} />}
                </div>
              );
            })}
          {understood && searched && llmQuery && (
            <div className="tsr-task-stage" ref={anchor('final') as never}>
              <span className="tsr-task-stage__title">
                <span className="tsr-task-stage__number">{tasks.length + 1}</span> {queryText(llmQuery)}
              </span>
            </div>
          )}
        </div>
      )}
    </section>
  );
}
