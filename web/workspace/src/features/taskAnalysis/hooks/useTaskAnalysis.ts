// The task of the current round as the panel shows and edits it: derived from the round's
// search-and-verify step, kept in the tasks slice as origin and current.
import { useCallback, useEffect, useMemo, useRef } from 'react';
import { useParams } from 'react-router-dom';

import { useEffectEvent } from '../../../lib/useEffectEvent';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import type { EventNode, SearchRound } from '../../../entities/chat';
import { emptyPlan, tasksActions, tasksSelectors, type SearchPlan, type TasksReads, type WithTasks } from '../../tasks';
import {
  addCriterion,
  criterionText,
  editedTypeOf,
  findVerifyAgentNode,
  isDuplicate,
  planFromNode,
  queryText,
  removeAt,
  replaceCriterion,
  replaceQuery,
} from '../taskModel';

const listOr = (value: unknown): unknown[] | null => (Array.isArray(value) ? value : null);

function shownList(current: unknown, origin: unknown, derived: unknown[], dirty: boolean): unknown[] {
  const own = listOr(current);
  if (own) {
    const fromOrigin = listOr(origin);
    return !dirty && own.length === 0 && fromOrigin && fromOrigin.length > 0 ? fromOrigin : own;
  }
  return derived;
}

export function useTaskAnalysis(fatherNodes: readonly EventNode[], currentRound: SearchRound | null, isLibraryChat = false) {
  const dispatch = useAppDispatch();
  const { uuid } = useParams();
  const { origin, current, isDirty } = useAppSelector((state: WithTasks) => state.tasks);
  const reading = useAppSelector((state: TasksReads) => tasksSelectors.getCurrentTask(state, isLibraryChat));
  const roundId = currentRound?.id ?? null;
  const setFromRound = useRef<string | null>(null);
  const previousRound = useRef<string | null>(roundId);

  useEffect(() => {
    dispatch(tasksActions.setOrigin(emptyPlan()));
    setFromRound.current = null;
  }, [dispatch, uuid]);

  // Keep the edits of the round being left, under its id: the edits are read when the round
  // changes, not each time they change.
  const cacheEdits = useEffectEvent((sessionId: string) => dispatch(tasksActions.cacheSession({ sessionId, current, isDirty })));
  useEffect(() => {
    const before = previousRound.current;
    if (before && before !== roundId) cacheEdits(before);
    if (roundId && before !== roundId) cacheEdits(roundId);
    previousRound.current = roundId;
  }, [roundId, cacheEdits]);

  useEffect(() => {
    if (!roundId || !reading || setFromRound.current === roundId) return;
    setFromRound.current = roundId;
    dispatch(tasksActions.setOrigin(reading));
  }, [dispatch, roundId, reading]);

  const verifyNode = useMemo(() => findVerifyAgentNode(fatherNodes), [fatherNodes]);
  const derived = useMemo(() => planFromNode(verifyNode as never, origin.original_query), [verifyNode, origin.original_query]);

  useEffect(() => {
    if (!derived) return;
    if (isDirty && setFromRound.current === roundId) return;
    if (JSON.stringify(derived) !== JSON.stringify(origin)) {
      setFromRound.current = roundId;
      dispatch(tasksActions.setOrigin(derived));
    }
  }, [derived, dispatch, isDirty, origin, roundId]);

  const queriesList = shownList(current.search_queries, origin.search_queries, derived?.search_queries ?? [], isDirty);
  const criteriaList = shownList(current.criteria, origin.criteria, derived?.criteria ?? [], isDirty);
  const done = !!verifyNode;

  const write = useCallback((patch: Partial<SearchPlan>) => dispatch(tasksActions.updateCurrent(patch)), [dispatch]);

  return {
    currentTask: current,
    originTask: origin,
    isDirty,
    queriesList,
    criteriaList,
    tasksDone: done,
    criteriaDone: done,
    editedType: editedTypeOf(origin, current),
    editQuery: (index: number, text: string) => write({ search_queries: replaceQuery(queriesList, index, text) }),
    addQuery: (text: string) => write({ search_queries: [...queriesList, text] }),
    deleteQuery: (index: number) => write({ search_queries: removeAt(queriesList, index) }),
    editCriteria: (index: number, text: string) => write({ criteria: replaceCriterion(criteriaList, index, text) }),
    addCriteria: (text: string) => write({ criteria: addCriterion(criteriaList, text) }),
    deleteCriteria: (index: number) => write({ criteria: removeAt(criteriaList, index) }),
    resetToOrigin: () => dispatch(tasksActions.resetToOrigin()),
    checkQueryDuplicate: (text: string, ignore?: number) => isDuplicate(queriesList.map(queryText), text, ignore),
    checkCriteriaDuplicate: (text: string, ignore?: number) => isDuplicate(criteriaList.map(criterionText), text, ignore),
  };
}
