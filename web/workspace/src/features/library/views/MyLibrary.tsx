// The library screen: the whole library, or one collection, as a table of items with their
// attachments as child rows. In the desktop the first page comes from the local store first.
import { App as AntApp, Modal } from 'antd';
import type { TableProps } from 'antd';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useParams } from 'react-router-dom';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import {
  bootstrapLibraryScope,
  collectionActions,
  countKeptLocalItems,
  collectionSelectors,
  deleteItem,
  getScopeLibraryId,
  INITIAL_TABLE_QUERY,
  loadLibraryScope,
  localDbSelectors,
  tableQueryLoad,
  useCollections,
  type WithLocalDb,
} from '../../../entities/localLibrary';
import type { CollectionItem, TableQuery } from '../../../entities/localLibrary';
import { confirmSession, LoginLayout, useAccountId, userSelectors } from '../../../entities/user';
import { ItemDetailDrawer } from './NarrowFileMetadata';
import { LibraryHeader } from './LibraryHeader';
import { LibraryLocale } from './LibraryLocale';
import { NarrowLibraryList } from './NarrowLibraryList';
import { LibraryItemsTable } from './LibraryItemsTable';
import { useRowsAfterFirstFrame } from './firstFrameRows';
import { useNarrow } from '@tessarka/common/narrow';
import { claimFailure, failureText } from '../../../lib/failure';
import { useEffectEvent } from '../../../lib/useEffectEvent';

/** Rows as the table takes them: an empty child list would still draw an expander. */
const tableRows = (rows: CollectionItem[]): CollectionItem[] =>
  rows.map(({ children, ...row }) => (children && children.length ? { ...row, children: tableRows(children) } : row));

/** The id the reader opens for a row: the attachment itself, or an item's first attachment. */
const readableId = (row: CollectionItem) => String(row.item_type === 'attachment' ? row.id : (row.children?.[0]?.id ?? row.id));

/**
 * Whether the local store keeps papers of the account whose session the service ended (null while
 * it is asked, and when no session ended).
 */
function useKeptAfterSessionEnd(): boolean | null {
  const ended = useAppSelector(userSelectors.endedSession);
  const accountId = ended?.accountId ?? null;
  const [kept, setKept] = useState<{ accountId: string; kept: boolean } | null>(null);
  useEffect(() => {
    if (!accountId) return;
    let live = true;
    void countKeptLocalItems(accountId).then((count) => {
      if (live) setKept({ accountId, kept: count > 0 });
    });
    return () => {
      live = false;
    };
  }, [accountId]);
  return accountId && kept?.accountId === accountId ? kept.kept : null;
}

/** The signed-out library: after a session ended, it says when the papers are still on this machine. */
function SignedOutLibrary() {
  const { t } = useTranslation();
  const kept = useKeptAfterSessionEnd();
  return (
    <section className="tsr-my-library">
      <LoginLayout text={kept ? t('collection.keptOnThisMachine') : undefined} />
    </section>
  );
}

/** The library of the signed-in user; a visitor is asked to sign in first. */
export function MyLibrary() {
  const accountId = useAccountId();
  if (!accountId) return <SignedOutLibrary />;
  return (
    <LibraryLocale>
      <LibraryTable accountId={accountId} />
    </LibraryLocale>
  );
}

function LibraryTable({ accountId }: { accountId: string }) {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const { libraryId } = useParams();
  const navigate = useNavigate();
  const location = useLocation();
  const { collections } = useCollections(accountId);
  const dataSource = useAppSelector(collectionSelectors.getDataSource);
  const loading = useAppSelector(collectionSelectors.getTableLoading);
  const pagination = useAppSelector(collectionSelectors.getCollectionPagination);
  // The view the user chose (page, size, sort, search): kept in the store, so that coming back
  // from the reader shows it again.
  const tableQuery = useAppSelector(collectionSelectors.getTableQuery);
  const status = useAppSelector((state: WithLocalDb) => localDbSelectors.getBootstrapStatusForAccount(state, accountId));
  const initialSyncCompleted = !!status?.initialSyncCompleted;
  const [selectedIds, setSelectedIds] = useState<string[]>([]);
  const [detailId, setDetailId] = useState<string | null>(null);
  const narrow = useNarrow();

  const failed = useAppSelector(collectionSelectors.getTableFailed);
  const retried = useRef(false);
  const reload = useRef<() => void>(() => undefined);

  // The service turned the list away: stop the status polling, then let one refresh decide. A new
  // token loads the list once more; a refresh that got no answer keeps the session and shows the
  // failure with Retry; only a refused refresh clears the signed-in user (the sign-in prompt follows).
  const onUnauthorized = useCallback(() => {
    dispatch(collectionActions.setRefresh(false));
    void dispatch(confirmSession()).then((action) => {
      const check = action.payload;
      if (check === 'refreshed' && !retried.current) {
        retried.current = true;
        reload.current();
      } else if (check !== 'ended') {
        dispatch(collectionActions.setTableFailed(true));
      }
    });
  }, [dispatch]);

  // The status and the kept view are read when the account or the library changes, not on every
  // update of either. The view kept for this account and library is shown again (the reader's
  // back control comes here); another library starts at page 1 of 100, unsorted.
  const syncCompletedNow = useEffectEvent(() => initialSyncCompleted);
  const keptQueryNow = useEffectEvent(() => tableQuery);
  useEffect(() => {
    if (!accountId) return;
    const scopeKey = getScopeLibraryId(libraryId);
    const kept = keptQueryNow();
    const view: TableQuery =
      kept.accountId === accountId && kept.scopeKey === scopeKey ? kept : { ...INITIAL_TABLE_QUERY, accountId, scopeKey };
    if (view !== kept) dispatch(collectionActions.setDataSource(null));
    retried.current = false;
    setSelectedIds([]);
    dispatch(collectionActions.setTableQuery(view));
    dispatch(collectionActions.setCollectionPagination({ page: view.page, page_size: view.pageSize }));
    void dispatch(
      bootstrapLibraryScope({
        accountId,
        libraryId,
        ...tableQueryLoad(view),
        initialSyncCompleted: syncCompletedNow(),
        onUnauthorized,
      }),
    );
  }, [accountId, libraryId, dispatch, onUnauthorized, syncCompletedNow, keptQueryNow]);

  // Shows the view: the store keeps it first, so that the table's pager and sort follow the
  // choice at once while the rows of the last view stay until the new page arrives.
  const load = useCallback(
    (view: TableQuery, localFirst: boolean) => {
      dispatch(collectionActions.setTableQuery(view));
      return dispatch(
        loadLibraryScope({
          accountId,
          libraryId,
          ...tableQueryLoad(view),
          localFirst,
          initialSyncCompleted,
          onUnauthorized,
        }),
      );
    },
    [accountId, libraryId, initialSyncCompleted, onUnauthorized, dispatch],
  );

  const refresh = useCallback(() => load(tableQuery, true), [load, tableQuery]);
  reload.current = () => void refresh();

  const retry = () => {
    retried.current = false;
    void refresh();
  };

  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.uploadAttachmentSuccess, () => void refresh());
    return () => subscription.unsubscribe();
  }, [refresh]);

  // A search starts again at page 1 of 100.
  const onSearch = (keyword: string) => void load({ ...tableQuery, keyword, page: 1, pageSize: 100 }, false);

  // A new sort opens its first page; the pager turns the page of the sort on screen.
  const onTableChange: TableProps<CollectionItem>['onChange'] = (next, _filters, sorter) => {
    const single = Array.isArray(sorter) ? sorter[0] : sorter;
    const sortOrder = single?.order === 'ascend' ? 'asc' : single?.order === 'descend' ? 'desc' : undefined;
    const sortBy = sortOrder ? String(single.field) : undefined;
    const sorted = sortBy !== tableQuery.sortBy || sortOrder !== tableQuery.sortOrder;
    const page = sorted ? 1 : (next.current ?? 1);
    void load({ ...tableQuery, sortBy, sortOrder, page, pageSize: next.pageSize ?? 100 }, false);
  };

  const deleteRow = (row: CollectionItem) => {
    Modal.confirm({
      title: t('common.confirm'),
      content: t('collection.deleteOneConfirm', { title: String(row.title ?? '') }),
      okText: t('common.confirm'),
      cancelText: t('common.cancel'),
      onOk: async () => {
        const result = await dispatch(deleteItem({ item_ids: [String(row.id)] }));
        if (deleteItem.rejected.match(result)) message.error(failureText(t, claimFailure(result.payload)));
        else void refresh();
      },
    });
  };

  const listed = useMemo(() => tableRows(dataSource?.items ?? []), [dataSource?.items]);
  const rows = useRowsAfterFirstFrame(listed);

  const collectionName = libraryId ? collections.find((collection) => collection.id === libraryId)?.name : undefined;

  const onRead = useEffectEvent((row: CollectionItem) =>
    navigate(`/app/library/files/${encodeURIComponent(readableId(row))}?f=${encodeURIComponent(location.pathname)}`),
  );
  const onDetails = useCallback((row: CollectionItem) => setDetailId(String(row.id)), []);
  const onDelete = useEffectEvent(deleteRow);
  const onChange = useEffectEvent(onTableChange);
  const onRetry = useEffectEvent(retry);

  return (
    <section className="tsr-my-library">
      {narrow ? (
        <NarrowLibraryList
          title={collectionName ?? (libraryId ? '' : t('collection.myLibrary'))}
          rows={rows}
          loading={loading}
          failed={failed}
          onRetry={retry}
          page={tableQuery.page}
          pageSize={tableQuery.pageSize}
          total={pagination?.total ?? 0}
          onPageChange={(page, pageSize) => void load({ ...tableQuery, page, pageSize }, false)}
        />
      ) : (
        <>
          <LibraryHeader
            accountId={accountId}
            libraryId={libraryId}
            title={collectionName ?? (libraryId ? '' : t('collection.myLibrary'))}
            selectedIds={selectedIds}
            keyword={tableQuery.keyword}
            onSearch={onSearch}
            onReload={() => void refresh()}
          />
          <LibraryItemsTable
            rows={rows}
            loading={loading}
            failed={failed}
            selectedIds={selectedIds}
            page={tableQuery.page}
            pageSize={tableQuery.pageSize}
            total={pagination?.total ?? 0}
            sortBy={tableQuery.sortBy}
            sortOrder={tableQuery.sortOrder}
            onSelect={setSelectedIds}
            onChange={onChange}
            onRetry={onRetry}
            onRead={onRead}
            onDetails={onDetails}
            onDelete={onDelete}
          />
        </>
      )}
      <ItemDetailDrawer itemId={detailId} accountId={accountId} onClose={() => setDetailId(null)} />
    </section>
  );
}
