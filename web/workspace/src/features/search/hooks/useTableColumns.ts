// The verified papers table's columns: the session's extracted columns (active and deleted, kept
// on the service), the fixed columns the user hid (kept in local storage), the widths the user
// dragged, and the draft of a new extracted column.
import { useEffect, useRef, useState, type MouseEvent as ReactMouseEvent } from 'react';

import { projectsService, searchService } from '../../../api/services';
import { getItem } from '@tessarka/common/storage';
import { useAppDispatch } from '../../../store/hooks';
import { useEffectEvent } from '../../../lib/useEffectEvent';
import { storedKeyActions, type HiddenColumnsKey } from '../../../store/storedKeys';
import {
  canAddColumn,
  INITIAL_WIDTHS,
  moveColumn,
  readHiddenColumns,
  resizedWidth,
  splitColumns,
  type ColumnDef,
  type FixedColumnKey,
} from '../searchTableModel';

interface Options {
  sessionId: string;
  inProject: boolean;
  hiddenKey: HiddenColumnsKey;
  /** A new session's table starts with nothing selected. */
  clearSelection?: (ids: string[]) => void;
  /** Brings a column that was just added or restored into view. */
  scrollRight: () => void;
}

export function useTableColumns({ sessionId, inProject, hiddenKey, clearSelection, scrollRight }: Options) {
  const dispatch = useAppDispatch();
  const [widths, setWidths] = useState<Record<string, number>>({ ...INITIAL_WIDTHS });
  const [lists, setLists] = useState<{ active: ColumnDef[]; deleted: ColumnDef[] }>({ active: [], deleted: [] });
  const [hidden, setHidden] = useState<FixedColumnKey[]>(() => readHiddenColumns(getItem(hiddenKey)));
  const [editorOpen, setEditorOpen] = useState(false);
  const [newName, setNewName] = useState('');
  const [newPrompt, setNewPrompt] = useState('');
  const seenSession = useRef<string | null>(null);
  // The selection is cleared through the caller's newest callback, which does not reload the columns.
  const clearSelectionNow = useEffectEvent(() => clearSelection?.([]));

  // Column definitions of the session.
  useEffect(() => {
    if (seenSession.current !== null && seenSession.current !== sessionId) clearSelectionNow();
    seenSession.current = sessionId;
    if (!sessionId) return;
    let live = true;
    const load = inProject ? projectsService.getProjectExaColumns(sessionId) : searchService.tableExaColumns(sessionId);
    load
      .then((answer) => live && setLists(splitColumns((answer as { columns?: ColumnDef[] } | null)?.columns)))
      .catch((error) => {
        console.error(error);
        if (live) setLists({ active: [], deleted: [] });
      });
    return () => {
      live = false;
    };
  }, [sessionId, inProject, clearSelectionNow]);

  const storeHidden = (next: FixedColumnKey[]) => {
    setHidden(next);
    dispatch(storedKeyActions.hiddenColumnsChosen({ key: hiddenKey, columns: next }));
  };

  const updateColumn = (name: string, shown: true | undefined) =>
    inProject ? projectsService.projectPaperUpdateExaColumn(sessionId, name, shown) : searchService.updateExaColumn(sessionId, name, shown);

  const deleteColumn = (name: string) => {
    setLists((current) => moveColumn(current, name, 'deleted'));
    updateColumn(name, undefined).catch((error) => {
      console.error(error);
      setLists((current) => moveColumn(current, name, 'active'));
    });
  };

  const restoreColumn = (name: string) => {
    setEditorOpen(false);
    setLists((current) => moveColumn(current, name, 'active'));
    scrollRight();
    updateColumn(name, true).catch((error) => {
      console.error(error);
      setLists((current) => moveColumn(current, name, 'deleted'));
    });
  };

  const restoreFixed = (key: FixedColumnKey) => {
    setEditorOpen(false);
    storeHidden(hidden.filter((k) => k !== key));
  };

  const addColumn = () => {
    if (!canAddColumn(newName, newPrompt)) return;
    const column: ColumnDef = { table_name: newName.trim(), describe: newPrompt.trim(), exits: false };
    setLists((current) => ({ ...current, active: [...current.active.filter((c) => c.table_name !== column.table_name), column] }));
    setNewName('');
    setNewPrompt('');
    setEditorOpen(false);
    scrollRight();
  };

  const startResize = (key: string) => (event: ReactMouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    const startX = event.clientX;
    const startWidth = widths[key] ?? 120;
    const move = (e: MouseEvent) => setWidths((current) => ({ ...current, [key]: resizedWidth(startWidth, e.clientX - startX) }));
    const up = () => {
      window.removeEventListener('mousemove', move);
      window.removeEventListener('mouseup', up);
    };
    window.addEventListener('mousemove', move);
    window.addEventListener('mouseup', up);
  };

  return {
    widths,
    lists,
    hidden,
    hideFixed: (key: FixedColumnKey) => storeHidden([...hidden, key]),
    restoreFixed,
    deleteColumn,
    restoreColumn,
    startResize,
    editor: { open: editorOpen, setOpen: setEditorOpen, name: newName, setName: setNewName, prompt: newPrompt, setPrompt: setNewPrompt, add: addColumn },
  };
}

export type TableColumns = ReturnType<typeof useTableColumns>;
