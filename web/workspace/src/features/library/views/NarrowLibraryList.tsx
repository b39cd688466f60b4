// The library in a narrow window: a bar with the navigation button and the library's name, then
// one entry per item (title, authors) in place of the table, paged like the table. An entry opens
// the item's details page; the list's rows go along under `tsr_file_metadata` so that page shows
// them at once. A failed load shows its message with Retry, never the empty-library text.
import { List, Spin, Tag, Typography } from 'antd';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch } from '../../../store/hooks';
import { storedKeyActions } from '../../../store/storedKeys';
import { NarrowNavigationButton } from '../../../components/NarrowNavigationButton';
import type { CollectionItem } from '../../../entities/localLibrary';

export const authorsText = (authors: unknown) =>
  Array.isArray(authors)
    ? authors
        .map((author) => (typeof author === 'string' ? author : ((author as { name?: string })?.name ?? '')))
        .filter(Boolean)
        .join(', ')
    : '';

export interface NarrowLibraryListProps {
  title: string;
  rows: CollectionItem[];
  loading: boolean;
  failed: boolean;
  onRetry: () => void;
  page: number;
  pageSize: number;
  total: number;
  onPageChange: (page: number, pageSize: number) => void;
}

export function NarrowLibraryList({ title, rows, loading, failed, onRetry, page, pageSize, total, onPageChange }: NarrowLibraryListProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const dispatch = useAppDispatch();

  const open = (row: CollectionItem) => {
    dispatch(storedKeyActions.fileListHandedOver(rows));
    navigate(`/app/library/metadata/${encodeURIComponent(String(row.id))}`);
  };

  return (
    <div className="tsr-narrow-library">
      <div className="tsr-narrow-library__bar">
        <NarrowNavigationButton />
        <Typography.Title level={4} className="tsr-narrow-library__title">
          {title}
        </Typography.Title>
      </div>
      <Spin spinning={loading}>
        <List<CollectionItem>
          dataSource={rows}
          locale={{ emptyText: loading ? ' ' : failed ? <LoadFailed onRetry={onRetry} /> : t('collection.empty') }}
          pagination={
            total > pageSize
              ? { current: page, pageSize, total, size: 'small', showSizeChanger: false, align: 'center', onChange: onPageChange }
              : false
          }
          renderItem={(row) => (
            <List.Item className="tsr-narrow-library__item">
              <button type="button" className="tsr-narrow-library__open" onClick={() => open(row)}>
                <span className="tsr-narrow-library__item-title">
                  {String(row.title ?? '')}
                  {row.source_origin === 'local_import' && !row.parent_item_id ? <Tag color="blue">Zotero</Tag> : null}
                </span>
                <span className="tsr-narrow-library__item-authors">{authorsText(row.authors)}</span>
              </button>
            </List.Item>
          )}
        />
      </Spin>
    </div>
  );
}
