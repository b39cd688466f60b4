// The pieces of the verified papers table's cells and headers.
import { DeleteOutlined, PlusOutlined } from '@ant-design/icons';
import { Button, Input, Popconfirm, Tooltip } from 'antd';
import type { ReactNode, MouseEvent as ReactMouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Popover } from '../../../components/Popover';
import { sanitizeHtml } from '../../../utils/sanitize';
import type { CellEditing } from '../hooks/useCellEditing';
import type { TableColumns } from '../hooks/useTableColumns';
import { canAddColumn, stripTags, SYSTEM_TABLE_NAMES, type Cell, type FixedColumnKey, type PaperRow } from '../searchTableModel';

export const fixedLabelKey = (key: FixedColumnKey) => `search.searchTable.${key}`;

/** The label of an extracted column: the system columns have translated names. */
export function useExtractedLabel() {
  const { t } = useTranslation();
  return (name: string) =>
    (SYSTEM_TABLE_NAMES as readonly string[]).includes(name) ? t(`search.searchTable.columnEditor.${name}`) : name;
}

/** A cell with nothing to show: a dash, read out as "No value". */
export function EmptyCell() {
  const { t } = useTranslation();
  return (
    <span className="tsr-table-empty">
      <span aria-hidden="true">{t('search.searchTable.emptyCell')}</span>
      <span className="tsr-table-hidden-label">{t('search.searchTable.emptyCellLabel')}</span>
    </span>
  );
}

function PendingDots() {
  return (
    <span className="tsr-table-dots" aria-busy="true">
      <i />
      <i />
      <i />
    </span>
  );
}

/** A column header: its label, a delete button with a confirmation (when it can go), and a drag handle for the width. */
export function ColumnHeader({
  columnKey,
  label,
  onDelete,
  onResizeStart,
}: {
  columnKey: string;
  label: string;
  onDelete?: () => void;
  onResizeStart: (event: ReactMouseEvent) => void;
}) {
  const { t } = useTranslation();
  return (
    <div className="tsr-table-header" data-column={columnKey}>
      <span className="tsr-table-header__label">{label}</span>
      {onDelete && (
        <Popconfirm
          title={t('search.searchTable.deleteColumnConfirm')}
          okText={t('common.confirm')}
          cancelText={t('common.cancel')}
          onConfirm={onDelete}
        >
          <Button
            type="text"
            size="small"
            className="tsr-table-header__delete"
            icon={<DeleteOutlined />}
            aria-label={t('search.searchTable.deleteColumn', { name: label })}
          />
        </Popconfirm>
      )}
      <span
        className="tsr-table-resize"
        role="separator"
        aria-orientation="vertical"
        aria-label={t('search.searchTable.resizeColumn', { name: label })}
        onMouseDown={onResizeStart}
      />
    </div>
  );
}

/** An extracted cell: dots while pending, the reason and Retry when it failed, else its sanitised content. */
export function ExtractedCell({ cell, onRetry }: { cell: Cell | undefined; onRetry: () => void }) {
  const { t } = useTranslation();
  if (!cell || cell.status === 'pending') return <PendingDots />;
  if (cell.status === 'error') {
    const reason = cell.error || t('search.searchTable.cellNotReturned');
    return (
      <span className="tsr-table-failed">
        <Tooltip title={reason}>
          <span className="tsr-table-failed__reason">{reason}</span>
        </Tooltip>
        <Button type="link" size="small" onClick={onRetry}>
          {t('collection.list.columns.retryLabel')}
        </Button>
      </span>
    );
  }
  const safe = sanitizeHtml(cell.content ?? '');
  const plain = stripTags(safe);
  if (!plain.trim()) return <EmptyCell />;
  return (
    <Tooltip title={plain}>
      <div className="tsr-table-extracted" onClick={(event) => event.preventDefault()} dangerouslySetInnerHTML={{ __html: safe }} />
    </Tooltip>
  );
}

/** A fixed cell that a project's table lets the user edit in place; elsewhere just its content. */
export function EditableCell({ editor, row, field, children }: { editor: CellEditing; row: PaperRow; field: FixedColumnKey; children: ReactNode }) {
  if (!editor.enabled(field)) return <>{children}</>;
  if (editor.isEditing(row, field)) {
    return (
      <Input.TextArea
        autoFocus
        rows={2}
        value={editor.editing?.text}
        onChange={(event) => editor.change(event.target.value)}
        onBlur={editor.save}
        onKeyDown={(event) => {
          if (event.key === 'Escape') editor.cancel();
          else if (event.key === 'Enter' && !event.shiftKey) {
            event.preventDefault();
            editor.save();
          }
        }}
      />
    );
  }
  return (
    <div className="tsr-table-editable" onClick={() => editor.start(row, field)}>
      {children}
    </div>
  );
}

/** The last header: adds an extracted column from a name and a prompt, and restores hidden or deleted columns. */
export function ColumnEditor({ columns }: { columns: TableColumns }) {
  const { t } = useTranslation();
  const extractedLabel = useExtractedLabel();
  const { editor, hidden, lists } = columns;
  return (
    <Popover
      trigger="click"
      placement="bottomRight"
      open={editor.open}
      onOpenChange={editor.setOpen}
      content={
        <div className="tsr-column-editor">
          <strong>{t('search.searchTable.columnEditor.title')}</strong>
          <Input
            placeholder={t('search.searchTable.columnEditor.namePlaceholder')}
            value={editor.name}
            onChange={(event) => editor.setName(event.target.value)}
          />
          <Input.TextArea
            rows={6}
            placeholder={t('search.searchTable.columnEditor.promptPlaceholder')}
            value={editor.prompt}
            onChange={(event) => editor.setPrompt(event.target.value)}
          />
          <Button type="primary" disabled={!canAddColumn(editor.name, editor.prompt)} onClick={editor.add}>
            {t('common.confirm')}
          </Button>
          {(hidden.length > 0 || lists.deleted.length > 0) && (
            <div className="tsr-column-editor__restore">
              <span>{t('search.searchTable.columnEditor.restoreDeleted')}</span>
              {hidden.map((key) => (
                <Button key={`h:${key}`} size="small" onClick={() => columns.restoreFixed(key)}>
                  {t(fixedLabelKey(key))}
                </Button>
              ))}
              {lists.deleted.map((column) => (
                <Button key={`d:${column.table_name}`} size="small" onClick={() => columns.restoreColumn(column.table_name)}>
                  {extractedLabel(column.table_name)}
                </Button>
              ))}
            </div>
          )}
        </div>
      }
    >
      <Button type="text" size="small" icon={<PlusOutlined />} aria-label={t('search.searchTable.columnEditor.title')} />
    </Popover>
  );
}
