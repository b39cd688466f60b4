// The verified papers table's column list: the selection checkbox, the fixed bibliographic columns
// the user did not hide, the extracted columns, and the column editor.
import { Checkbox, Tooltip } from 'antd';
import type { ColumnType } from 'antd/es/table';
import type { TFunction } from 'i18next';
import type { MouseEvent as ReactMouseEvent } from 'react';

import type { CellEditing } from '../hooks/useCellEditing';
import type { TableColumns } from '../hooks/useTableColumns';
import {
  DEFAULT_COLUMN_KEYS,
  PROJECT_COLUMN_KEYS,
  toggleAll,
  toggleRow,
  type CellMap,
  type HeaderCheck,
  type ColumnDef,
  type PaperRow,
} from '../searchTableModel';
import { ColumnEditor, ColumnHeader, EditableCell, EmptyCell, ExtractedCell, fixedLabelKey } from './searchTableParts';

export interface ColumnsInput {
  t: TFunction;
  inProject: boolean;
  editableKeys: string[];
  visibleIds: string[];
  selectedRows: string[];
  /** The selection as a set, and the header checkbox's state, both kept by the table between renders. */
  selected: Set<string>;
  checkState: HeaderCheck;
  setSelectedRows?: (ids: string[]) => void;
  columns: TableColumns;
  editor: CellEditing;
  cells: CellMap;
  extractedLabel: (name: string) => string;
  retry: (runId: string, column: ColumnDef) => void;
  onTitleClick?: (row: PaperRow, event: ReactMouseEvent) => void;
}

export function tableColumns(input: ColumnsInput): ColumnType<PaperRow>[] {
  const { t, inProject, editableKeys, visibleIds, selectedRows, setSelectedRows, columns, editor, cells } = input;
  const { widths, hidden, lists, startResize } = columns;
  const fixedKeys = (inProject ? PROJECT_COLUMN_KEYS : DEFAULT_COLUMN_KEYS).filter((key) => !hidden.includes(key));
  const state = input.checkState;

  return [
    {
      key: 'checkbox',
      width: 40,
      fixed: 'left',
      title: (
        <Checkbox
          aria-label={t('search.searchTable.selectAll')}
          checked={state === 'all'}
          indeterminate={state === 'some'}
          onChange={() => setSelectedRows?.(toggleAll(visibleIds, selectedRows))}
        />
      ),
      render: (_value, row) => (
        <Checkbox
          aria-label={t('search.searchTable.selectRow')}
          checked={input.selected.has(row.nodeId)}
          onChange={() => setSelectedRows?.(toggleRow(selectedRows, row.nodeId))}
        />
      ),
    },
    ...fixedKeys.map<ColumnType<PaperRow>>((key) => ({
      key,
      width: widths[key],
      fixed: key === 'title' ? 'left' : undefined,
      title: (
        <ColumnHeader
          columnKey={key}
          label={t(fixedLabelKey(key))}
          onDelete={key === 'title' ? undefined : () => columns.hideFixed(key)}
          onResizeStart={startResize(key)}
        />
      ),
      render: (_value: unknown, row: PaperRow) => {
        const text = editor.rowText(row, key);
        if (key === 'title') {
          return (
            <EditableCell editor={editor} row={row} field={key}>
              <Tooltip title={text}>
                <a
                  href="#"
                  className="tsr-table-title"
                  onClick={(event) => {
                    event.preventDefault();
                    if (!(inProject && editableKeys.includes('title'))) input.onTitleClick?.(row, event);
                  }}
                >
                  {text}
                </a>
              </Tooltip>
            </EditableCell>
          );
        }
        if (!text) {
          return (
            <EditableCell editor={editor} row={row} field={key}>
              <EmptyCell />
            </EditableCell>
          );
        }
        if (key === 'matchResult') {
          return <span className={row.matchLevel === 'perfect' ? 'tsr-table-level tsr-table-level--perfect' : 'tsr-table-level'}>{text}</span>;
        }
        return (
          <EditableCell editor={editor} row={row} field={key}>
            {text}
          </EditableCell>
        );
      },
    })),
    ...lists.active.map<ColumnType<PaperRow>>((column) => ({
      key: `x:${column.table_name}`,
      width: widths[column.table_name],
      title: (
        <ColumnHeader
          columnKey={column.table_name}
          label={input.extractedLabel(column.table_name)}
          onDelete={() => columns.deleteColumn(column.table_name)}
          onResizeStart={startResize(column.table_name)}
        />
      ),
      render: (_value: unknown, row: PaperRow) => (
        <ExtractedCell cell={cells.get(row.nodeId)?.get(column.table_name)} onRetry={() => input.retry(row.nodeId, column)} />
      ),
    })),
    { key: 'actions', width: 60, title: <ColumnEditor columns={columns} />, render: () => null },
  ];
}
