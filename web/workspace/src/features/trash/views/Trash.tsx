// The trash: deleted items and collections, a page at a time, and their restore.
import { App as AntApp, Button, Spin, Table, Tabs, Typography } from 'antd';
import dayjs from '../../../dates';
import { useCallback, useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNarrow } from '@tessarka/common/narrow';

import { LoadFailed } from '../../../components/LoadFailed';
import { NarrowNavigationButton } from '../../../components/NarrowNavigationButton';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { LoginLayout, useAccountId, useLoadStatus } from '../../../entities/user';
import {
  getLocalTrashItems,
  getTrashCollections,
  getTrashItems,
  restoreCollections,
  restoreItems,
  restoreLocalItems,
  trashSelectors,
} from '../../../entities/localLibrary';
import type { CollectionItem } from '../../../entities/localLibrary';
import { LibraryLocale } from '../../library';
import { claimFailure, failureText } from '../../../lib/failure';

type Kind = 'items' | 'collections';
const PAGE_SIZE = 20;

/** The signed-in user's trash; a visitor is asked to sign in first. */
export function Trash() {
  const accountId = useAccountId();
  if (!accountId) return <LoginLayout />;
  return (
    <LibraryLocale>
      <TrashTables accountId={accountId} />
    </LibraryLocale>
  );
}

function TrashTables({ accountId }: { accountId: string }) {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const [kind, setKind] = useState<Kind>('items');
  const [page, setPage] = useState(1);
  const serviceItems = useAppSelector(trashSelectors.getItems);
  const serviceCollections = useAppSelector(trashSelectors.getCollections);
  const loading = useAppSelector(trashSelectors.getLoading);
  // Imported items deleted on this machine: the service's trash does not hold them.
  const [localRows, setLocalRows] = useState<CollectionItem[]>([]);
  const [selected, setSelected] = useState<string[]>([]);
  const data = kind === 'items' ? serviceItems : serviceCollections;
  const localIds = new Set(localRows.map((row) => String(row.id)));
  const rows: CollectionItem[] = kind === 'items' && page === 1 ? [...localRows, ...(data?.items ?? [])] : (data?.items ?? []);

  const load = useCallback(async () => {
    const query = { page, page_size: PAGE_SIZE };
    if (kind === 'items') {
      const local = await dispatch(getLocalTrashItems(accountId));
      setLocalRows(getLocalTrashItems.fulfilled.match(local) ? local.payload : []);
    }
    // A failed page is told by the load status below (message and Retry), not by a toast.
    return kind === 'items' ? dispatch(getTrashItems(query)) : dispatch(getTrashCollections(query));
  }, [dispatch, kind, page, accountId]);
  const { status, retry } = useLoadStatus(load);
  const failed = status === 'failed';
  // A narrow window shows no header on the library's pages: the title row holds the way out.
  const narrow = useNarrow();

  useEffect(() => {
    setSelected([]);
  }, [load]);

  // While a restore waits for its answer, its button says so (and takes no second press).
  const [restoring, setRestoring] = useState(false);
  const restore = async () => {
    setRestoring(true);
    try {
      await restoreSelected();
    } finally {
      setRestoring(false);
    }
  };
  const restoreSelected = async () => {
    const local = kind === 'items' ? selected.filter((id) => localIds.has(id)) : [];
    const remote = selected.filter((id) => !local.includes(id));
    if (local.length) {
      const action = await dispatch(restoreLocalItems({ accountId, ids: local }));
      if ('error' in action) {
        message.error(failureText(t, claimFailure(action.payload)));
        return;
      }
    }
    if (remote.length) {
      const action =
        kind === 'items'
          ? await dispatch(restoreItems({ item_ids: remote }))
          : await dispatch(restoreCollections({ collection_ids: remote }));
      if ('error' in action) {
        message.error(failureText(t, claimFailure(action.payload)));
        return;
      }
    }
    message.success(t('library.restored'));
    setSelected([]);
    retry();
  };

  return (
    <section className="tsr-trash">
      {narrow ? (
        <div className="tsr-narrow-library__bar">
          <NarrowNavigationButton />
          <Typography.Title level={4} className="tsr-narrow-library__title">
            {t('library.trash')}
          </Typography.Title>
        </div>
      ) : (
        <Typography.Title level={4}>{t('library.trash')}</Typography.Title>
      )}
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
          <Button type="primary" disabled={selected.length === 0} loading={restoring} onClick={() => void restore()}>
            {t('library.restore')}
          </Button>
        }
      />
      {failed && <LoadFailed onRetry={retry} />}
      <Table
        rowKey={(row) => String(row.id)}
        loading={loading}
        dataSource={rows}
        // While loading the spinner alone speaks (also while a refused page waits for a new token),
        // and a failed page is never shown as an empty trash.
        locale={
          loading || failed
            ? { emptyText: <span aria-hidden="true" /> }
            : status === 'loading'
              ? { emptyText: <Spin aria-busy="true" /> }
              : undefined
        }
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
        pagination={{ current: page, pageSize: PAGE_SIZE, total: (data?.total ?? 0) + (kind === 'items' ? localRows.length : 0), onChange: setPage, showSizeChanger: false }}
      />
    </section>
  );
}
