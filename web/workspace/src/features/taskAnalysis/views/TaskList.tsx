// One stage's list of the task panel: the queries or the criteria, the first few unless unfolded,
// each with edit and delete while the task can be edited, and an "add" link below.
import { Button } from 'antd';
import { useTranslation } from 'react-i18next';

import { VISIBLE_ITEMS } from '../taskModel';
import { ActionButtons } from './ActionButtons';

export type TaskListKind = 'query' | 'criteria';

export interface TaskListProps {
  kind: TaskListKind;
  texts: string[];
  showAll: boolean;
  canEdit: boolean;
  /** The selected query's index, or null. */
  selectedIndex: number | null;
  onPick: (index: number) => void;
  onToggleAll: () => void;
  /** Opens the edit dialog for an item, or for a new one (index null). */
  onEdit: (index: number | null, text: string) => void;
  onDelete: (index: number, text: string) => void;
}

export function TaskList({ kind, texts, showAll, canEdit, selectedIndex, onPick, onToggleAll, onEdit, onDelete }: TaskListProps) {
  const { t } = useTranslation();
  const shown = showAll ? texts : texts.slice(0, VISIBLE_ITEMS);
  return (
    <ul className="tsr-task-list">
      {shown.map((text, index) => (
        <li key={`${kind}-${index}`} className={`tsr-task-item${selectedIndex === index ? ' tsr-task-item--selected' : ''}`}>
          <span className="tsr-task-item__text" title={text} onClick={() => onPick(index)}>
            # {text}
          </span>
          {canEdit && (
            <ActionButtons
              onEdit={() => onEdit(index, text)}
              onDelete={() => onDelete(index, text)}
              deleteDisabled={texts.length <= 1}
              deleteDisabledTitle={t('workflow.minOneQueryCriteria')}
            />
          )}
        </li>
      ))}
      {texts.length > VISIBLE_ITEMS && (
        <li>
          <Button type="link" size="small" onClick={onToggleAll}>
            {showAll ? t('workflow.fold') : t('workflow.more')}
          </Button>
        </li>
      )}
      {canEdit && (
        <li>
          <Button type="link" size="small" onClick={() => onEdit(null, '')}>
            {kind === 'query' ? t('workflow.addQuery') : t('workflow.addCriteria')}
          </Button>
        </li>
      )}
    </ul>
  );
}
