// The library's table of items, with their attachments as child rows. It is memoised and its
// columns are built once per language: the kit's table renders every cell again whenever the table
// itself renders, so a change elsewhere on the screen (the collections arriving, the import status)
// must not reach it. Its row cells use plain flex spans where a kit spacer would add a styled
// component per cell. The sort and the page are the view's (controlled): the header shows the
// order the rows are in, also when the view comes back from another screen.
import { DeleteOutlined, FilePdfOutlined, InfoCircleOutlined } from '@ant-design/icons';
import { Button, Table, Tag } from 'antd';
import type { TableProps } from 'antd';
import { memo, useMemo, type CSSProperties, type Key } from 'react';
import { useTranslation } from 'react-i18next';

import dayjs from '../../../dates';
import type { CollectionItem } from '../../../entities/localLibrary';
import { HoverTooltip } from '../../../components/HoverTooltip';
import { LoadFailed } from '../../../components/LoadFailed';
import { UploaderBtn } from '../../upload';
import { authorsText } from './NarrowLibraryList';

/** A row of inline pieces, centred, `gap` pixels apart. */
const inlineRow = (gap: number): CSSProperties => ({ display: 'inline-flex', alignItems: 'center', gap });
const TITLE_ROW = inlineRow(4);
const ACTIONS_ROW = inlineRow(0);
const PAGE_SIZES = [20, 50, 100];
const SCROLL = { x: 900 };
const EXPANDABLE = { childrenColumnName: 'children' };
const rowKey = (row: CollectionItem) => String(row.id);
/** A column's sort mark in the kit's terms: the view's direction on its sorted column, else none. */
const columnOrder = (key: string, sortBy?: string, sortOrder?: string) =>
  sortBy !== key ? null : sortOrder === 'asc' ? 'ascend' : sortOrder === 'desc' ? 'descend' : null;

export interface LibraryItemsTableProps {
  rows: CollectionItem[];
  loading: boolean;
  failed: boolean;
  selectedIds: string[];
  page: number;
  pageSize: number;
  total: number;
  /** The sorted column's key and its direction ("asc" or "desc"), when the view is sorted. */
  sortBy?: string;
  sortOrder?: string;
  onSelect: (ids: string[]) => void;
  onChange: NonNullable<TableProps<CollectionItem>['onChange']>;
  onRetry: () => void;
  onRead: (row: CollectionItem) => void;
  onDetails: (row: CollectionItem) => void;
  onDelete: (row: CollectionItem) => void;
}

export const LibraryItemsTable = memo(function LibraryItemsTable({
  rows,
  loading,
  failed,
  selectedIds,
  page,
  pageSize,
  total,
  sortBy,
  sortOrder,
  onSelect,
  onChange,
  onRetry,
  onRead,
  onDetails,
  onDelete,
}: LibraryItemsTableProps) {
  const { t } = useTranslation();

  const columns = useMemo<NonNullable<TableProps<CollectionItem>['columns']>>(
    () => [
      {
        title: t('collection.title'),
        dataIndex: 'title',
        key: 'title',
        sorter: true,
        sortOrder: columnOrder('title', sortBy, sortOrder),
        // The title keeps room of its own beside the fixed columns, and wraps inside it.
        width: 320,
        render: (title: unknown, row) => (
          <span style={TITLE_ROW}>
            <span>{String(title ?? '')}</span>
            {row.source_origin === 'local_import' && !row.parent_item_id ? <Tag color="blue">Zotero</Tag> : null}
          </span>
        ),
      },
      { title: t('collection.authors'), dataIndex: 'authors', key: 'authors', width: 220, ellipsis: true, render: authorsText },
      {
        title: t('collection.year'),
        dataIndex: 'publish_date',
        key: 'publish_date',
        width: 90,
        sorter: true,
        sortOrder: columnOrder('publish_date', sortBy, sortOrder),
        render: (date: unknown) => (typeof date === 'string' ? date.slice(0, 4) : ''),
      },
      {
        title: t('collection.added'),
        dataIndex: 'created_at',
        key: 'created_at',
        width: 130,
        sorter: true,
        sortOrder: columnOrder('created_at', sortBy, sortOrder),
        render: (date: unknown) => (typeof date === 'string' && date ? dayjs(date).format('YYYY-MM-DD') : ''),
      },
      {
        title: t('collection.actions'),
        key: 'actions',
        width: 150,
        render: (_value, row) => (
          <span style={ACTIONS_ROW}>
            {row.item_type === 'attachment' || (row.children?.length ?? 0) > 0 ? (
              <HoverTooltip title={t('collection.read')}>
                <Button type="text" size="small" aria-label={t('collection.read')} icon={<FilePdfOutlined />} onClick={() => onRead(row)} />
              </HoverTooltip>
            ) : null}
            {row.parent_item_id ? null : <UploaderBtn row={row} />}
            <HoverTooltip title={t('collection.details')}>
              <Button type="text" size="small" aria-label={t('collection.details')} icon={<InfoCircleOutlined />} onClick={() => onDetails(row)} />
            </HoverTooltip>
            <HoverTooltip title={t('collection.delete')}>
              <Button type="text" size="small" danger aria-label={t('collection.delete')} icon={<DeleteOutlined />} onClick={() => onDelete(row)} />
            </HoverTooltip>
          </span>
        ),
      },
    ],
    [t, onRead, onDetails, onDelete, sortBy, sortOrder],
  );

  const rowSelection = useMemo(
    () => ({ selectedRowKeys: selectedIds, onChange: (keys: Key[]) => onSelect(keys.map(String)), checkStrictly: true }),
    [selectedIds, onSelect],
  );
  // While loading the spinner alone speaks; a failed load is never shown as an empty library.
  const locale = useMemo(
    () => ({ emptyText: loading ? <span aria-hidden="true" /> : failed ? <LoadFailed onRetry={onRetry} /> : t('collection.empty') }),
    [loading, failed, onRetry, t],
  );
  const pagination = useMemo(
    () => ({ current: page, pageSize, total, showSizeChanger: true, pageSizeOptions: PAGE_SIZES }),
    [page, pageSize, total],
  );

  return (
    <Table<CollectionItem>
      rowKey={rowKey}
      size="middle"
      loading={loading}
      columns={columns}
      dataSource={rows}
      locale={locale}
      rowSelection={rowSelection}
      expandable={EXPANDABLE}
      onChange={onChange}
      pagination={pagination}
      scroll={SCROLL}
    />
  );
});
