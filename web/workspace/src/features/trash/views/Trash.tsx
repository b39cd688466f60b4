// The trash: deleted items and collections, a page at a time, and their restore.
import { App as AntApp, Button, Table, Tabs, Typography } from 'antd';
import dayjs from 'dayjs';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch } from '../../../store/hooks';
import { getTrashCollections, getTrashItems, restoreCollections, restoreItems } from '../../collection/collectionSlice';
import type { CollectionItemsPage } from '../../collection/localRecords';
import { LoginLayout } from '../../../shell/layouts/LoginLayout';
import { useAccountId } from '../../library/hooks/useAccountId';
import { LibraryLocale } from '../../library/views/LibraryLocale';

type Kind = 'items' | 'collections';
const PAGE_SIZE = 20;

/** The signed-in user's trash; a visitor is asked to sign in first. */
export function Trash() {
  const accountId = useAccountId();
  if (!accountId) return <LoginLayout />;
  return (
    <LibraryLocale>
      <TrashTables />
    </LibraryLocale>
  );
}

function TrashTables() {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const [kind, setKind] = useState<Kind>('items');
  const [page, setPage] = useState(1);
  const [data, setData] = useState<CollectionItemsPage | null>(null);
  const [loading, setLoading] = useState(false);
  const [selected, setSelected] = useState<string[]>([]);

  const load = useCallback(async () => {
    setLoading(true);
    const query = { page, page_size: PAGE_SIZE };
    const action = kind === 'items' ? await dispatch(getTrashItems(query)) : await dispatch(getTrashCollections(query));
    setLoading(false);
    if ('error' in action) {
      message.error(String(action.payload ?? ''));
      setData(null);
    } else {
      setData(action.payload as CollectionItemsPage);
    }
  }, [dispatch, kind, page, message]);

  useEffect(() => {
    setSelected([]);
    void load();
  }, [load]);

  const restore = async () => {
    const action =
      kind === 'items'
        ? await dispatch(restoreItems({ item_ids: selected }))
        : await dispatch(restoreCollections({ collection_ids: selected }));
    if ('error' in action) {
      message.error(String(action.payload ?? ''));
      return;
    }
    message.success(t('library.restored'));
    setSelected([]);
    void load();
  };

  return (
    <section className="tsr-trash">
      <Typography.Title level={4}>{t('library.trash')}</Typography.Title>
      <Tabs
        activeKey={kind}
        onChange={(key) => {
          setKind(key as Kind);
          setPage(1);
        }}
        items={[
          { key: 'items', label: t('library.trashItems') },
          { key: 'collections', label: t('library.trashCollections') },
        ]}
        tabBarExtraContent={
          <Button type="primary" disabled={selected.length === 0} onClick={() => void restore()}>
            {t('library.restore')}
          </Button>
        }
      />
      <Table
        rowKey={(row) => String(row.id)}
        loading={loading}
        dataSource={data?.items ?? []}
        rowSelection={{ selectedRowKeys: selected, onChange: (keys) => setSelected(keys.map(String)) }}
        columns={[
          {
            title: kind === 'items' ? t('collection.title') : t('library.name'),
            key: 'name',
            render: (_v, row) => String((kind === 'items' ? row.title : row.name) ?? ''),
          },
          {
            title: t('library.deletedAt'),
            dataIndex: 'deleted_at',
            width: 160,
            render: (date: unknown) => (typeof date === 'string' && date ? dayjs(date).format('YYYY-MM-DD HH:mm') : ''),
          },
        ]}
        pagination={{ current: page, pageSize: PAGE_SIZE, total: data?.total ?? 0, onChange: setPage, showSizeChanger: false }}
      />
    </section>
  );
}
