// The task panel's two dialogs: editing (or adding) a query or criterion, with a duplicate check,
// and confirming a deletion.
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { TaskListKind } from '../views/TaskList';
import type { useTaskAnalysis } from './useTaskAnalysis';

export function useTaskDialogs(task: ReturnType<typeof useTaskAnalysis>) {
  const { t } = useTranslation();
  const [edit, setEdit] = useState<{ open: boolean; kind: TaskListKind; index: number | null; text: string }>({
    open: false,
    kind: 'query',
    index: null,
    text: '',
  });
  const [remove, setRemove] = useState<{ open: boolean; kind: TaskListKind; index: number; text: string }>({
    open: false,
    kind: 'query',
    index: 0,
    text: '',
  });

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

  const confirmRemove = () => {
    if (remove.kind === 'query') task.deleteQuery(remove.index);
    else task.deleteCriteria(remove.index);
    setRemove((r) => ({ ...r, open: false }));
  };

  return {
    edit,
    remove,
    openEdit: (kind: TaskListKind, index: number | null, text: string) => setEdit({ open: true, kind, index, text }),
    openRemove: (kind: TaskListKind, index: number, text: string) => setRemove({ open: true, kind, index, text }),
    closeEdit: () => setEdit((e) => ({ ...e, open: false })),
    closeRemove: () => setRemove((r) => ({ ...r, open: false })),
    applyEdit,
    validate,
    confirmRemove,
  };
}
