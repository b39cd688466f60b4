// In a project's table, a click on an editable fixed cell edits it in place; Enter or leaving the
// field saves it to the project, Escape drops the edit. Saved values show until the rows reload.
import { useState } from 'react';

import { projectsService } from '../../../api/services';
import { fixedCellText, projectCellPatch, shownCellPatch, type FixedColumnKey, type PaperRow } from '../searchTableModel';

type Rec = Record<string, unknown>;

export interface CellEdit {
  runId: string;
  key: string;
  text: string;
}

export function useCellEditing(enabled: (key: FixedColumnKey) => boolean) {
  const [editing, setEditing] = useState<CellEdit | null>(null);
  const [patched, setPatched] = useState<Record<string, Rec>>({});

  const rowText = (row: PaperRow, key: FixedColumnKey) => {
    const paper = { ...row.node.end.data.metadata, ...(patched[row.nodeId] ?? {}) };
    const title = String(patched[row.nodeId]?.title ?? row.node.end.data.action ?? '');
    return fixedCellText(key, paper, title, row.matchLevel);
  };

  const save = () => {
    if (!editing) return;
    const { runId, key, text } = editing;
    setEditing(null);
    const [[field, value]] = Object.entries(projectCellPatch(key, text));
    projectsService
      .projectPatchItem(runId, field, value)
      .then(() => setPatched((current) => ({ ...current, [runId]: { ...(current[runId] ?? {}), ...shownCellPatch(key, text) } })))
      .catch((error) => console.error(error));
  };

  return {
    enabled,
    editing,
    rowText,
    isEditing: (row: PaperRow, key: FixedColumnKey) => !!editing && editing.runId === row.nodeId && editing.key === key,
    start: (row: PaperRow, key: FixedColumnKey) => setEditing({ runId: row.nodeId, key, text: rowText(row, key) }),
    change: (text: string) => setEditing((current) => (current ? { ...current, text } : current)),
    cancel: () => setEditing(null),
    save,
  };
}

export type CellEditing = ReturnType<typeof useCellEditing>;
