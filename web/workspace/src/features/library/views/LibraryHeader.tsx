// The library screen's header: the collection's name, the search box, the attachment menu and
// the delete of the checked rows.
import { DeleteOutlined, DownOutlined, FileSearchOutlined, PlusOutlined } from '@ant-design/icons';
import { App as AntApp, Button, Dropdown, Input, Modal, Space, Typography } from 'antd';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useStore } from 'react-redux';

import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import {
  collectionActions,
  collectionSelectors,
  deleteItem,
  importPdfToCollection,
  loadLibraryScope,
  localDbSelectors,
  tableQueryLoad,
  type WithLocalDb,
} from '../../../entities/localLibrary';
import { UploadWrapper } from '../../upload';
import { useLibraryToSurvey } from '../hooks/useLibraryToSurvey';
import { isHttpAddress } from '../../../utils/httpAddress';
import { runZoteroImport, zoteroImportMenuItem } from '../zoteroImport';
import { claimFailure, failureText } from '../../../lib/failure';

export interface LibraryHeaderProps {
  accountId: string | null;
  libraryId?: string;
  title: string;
  selectedIds: string[];
  /** The search the view shows, written in the search box when the header mounts. */
  keyword?: string;
  onSearch: (keyword: string) => void;
  /** Reloads the view when there is no account to reload it for. */
  onReload: () => void;
  /** What the screen does when the service turns the reloaded list away (its session check). */
  onUnauthorized?: () => void;
}

export function LibraryHeader({
  accountId,
  libraryId,
  title,
  selectedIds,
  keyword,
  onSearch,
  onReload,
  onUnauthorized,
}: LibraryHeaderProps) {
  const { t, i18n } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const store = useStore();
  const showImportZotero = useAppSelector(localDbSelectors.getShowImportZotero);
  const collections = useAppSelector(collectionSelectors.getCollections);
  const tableQuery = useAppSelector(collectionSelectors.getTableQuery);
  const status = useAppSelector((state: WithLocalDb) => localDbSelectors.getBootstrapStatusForAccount(state, accountId));
  const [linkOpen, setLinkOpen] = useState(false);
  const [link, setLink] = useState('');
  const { toSurvey, loading: surveyLoading } = useLibraryToSurvey();

  const menuItems = useMemo(() => {
    const attachTo = selectedIds.length === 1 ? selectedIds[0] : null;
    const items: { key: string; label: React.ReactNode; title?: string }[] = [
      { key: 'addFile', label: <UploadWrapper role="header-add-file">{t('collection.addFile')}</UploadWrapper> },
      { key: 'addLink', label: t('collection.addLink') },
      {
        key: 'addAttachmentFile',
        label: attachTo ? (
          <UploadWrapper role="header-add-attachment" parentItemId={attachTo}>
            {t('collection.addAttachmentFile')}
          </UploadWrapper>
        ) : (
          t('collection.addAttachmentFile')
        ),
      },
    ];
    const zotero = zoteroImportMenuItem(i18n.language, showImportZotero);
    if (zotero) items.push(zotero);
    return items;
  }, [t, i18n.language, showImportZotero, selectedIds]);

  const reloadAfterChange = () => {
    if (!accountId) {
      onReload();
      return;
    }
    void dispatch(
      loadLibraryScope({
        accountId,
        libraryId,
        // The view reloads as the user chose it: its page, sort and search.
        ...tableQueryLoad(tableQuery),
        localFirst: true,
        initialSyncCompleted: !!status?.initialSyncCompleted,
        onUnauthorized: onUnauthorized ?? (() => dispatch(collectionActions.setRefresh(false))),
      }),
    );
  };

  const onMenuClick = ({ key }: { key: string }) => {
    if (key === 'addAttachmentFile' && selectedIds.length !== 1) {
      message.warning(t('collection.selectOneRow'));
    } else if (key === 'addLink') {
      setLink('');
      setLinkOpen(true);
    } else if (key === 'importZotero') {
      void runZoteroImport({
        accountId,
        libraryId,
        collections,
        dispatch,
        getState: store.getState,
        message: {
          loading: (options) => message.loading(options),
          success: (options) => message.success(options),
          error: (options) => message.error(options),
        },
      });
    }
  };

  const addLink = async () => {
    const address = link.trim();
    if (!isHttpAddress(address)) {
      message.error(t('collection.linkInvalid'));
      return;
    }
    const result = await dispatch(importPdfToCollection({ pdf_url: address, ...(libraryId ? { collection_id: libraryId } : {}) }));
    if (importPdfToCollection.rejected.match(result)) {
      message.error(failureText(t, claimFailure(result.payload)));
      return;
    }
    setLinkOpen(false);
    message.success(t('collection.linkAdded'));
    reloadAfterChange();
  };

  // Nothing checked in a collection: the review takes the collection's rows, fetched without
  // touching the table.
  const surveyIds = async (): Promise<string[]> => {
    if (selectedIds.length > 0 || !libraryId) return selectedIds;
    const page = await dispatch(
      loadLibraryScope({
        accountId,
        libraryId,
        page: 1,
        pageSize: 100,
        searchParams: null,
        silent: true,
        localFirst: false,
        initialSyncCompleted: !!status?.initialSyncCompleted,
        onUnauthorized: () => dispatch(collectionActions.setRefresh(false)),
      }),
    );
    return (page?.items ?? []).filter((row) => !row.parent_item_id).map((row) => String(row.id));
  };

  const startSurvey = async () => {
    const uuid = await toSurvey(await surveyIds());
    if (!uuid) message.error(t('collection.toSurveyFailed'));
  };

  const confirmDelete = () => {
    Modal.confirm({
      title: t('common.confirm'),
      content: t('collection.deleteConfirm', { count: selectedIds.length }),
      okText: t('common.confirm'),
      cancelText: t('common.cancel'),
      onOk: async () => {
        const result = await dispatch(deleteItem({ item_ids: selectedIds }));
        if (deleteItem.rejected.match(result)) {
          message.error(failureText(t, claimFailure(result.payload)));
          return;
        }
        message.success(t('collection.deleted'));
        reloadAfterChange();
      },
    });
  };

  return (
    <header className="tsr-library-header">
      <Typography.Title level={4} className="tsr-library-header__title">
        {title}
      </Typography.Title>
      <Space wrap>
        <Input.Search
          allowClear
          placeholder={t('collection.searchPlaceholder')}
          aria-label={t('collection.searchPlaceholder')}
          defaultValue={keyword}
          onSearch={(value) => onSearch(value.trim())}
          style={{ width: 260 }}
        />
        <Dropdown trigger={['click']} menu={{ items: menuItems, onClick: onMenuClick }}>
          <Button type="primary" icon={<PlusOutlined />}>
            {t('collection.addAttachment')} <DownOutlined />
          </Button>
        </Dropdown>
        <Button
          icon={<FileSearchOutlined />}
          disabled={selectedIds.length === 0 && !libraryId}
          loading={surveyLoading}
          onClick={() => void startSurvey()}
        >
          {t('collection.toSurvey')}
        </Button>
        <Button danger icon={<DeleteOutlined />} disabled={selectedIds.length === 0} onClick={confirmDelete}>
          {t('collection.delete')}
        </Button>
      </Space>
      <Modal
        open={linkOpen}
        title={t('collection.linkTitle')}
        okText={t('common.confirm')}
        cancelText={t('common.cancel')}
        onOk={() => void addLink()}
        onCancel={() => setLinkOpen(false)}
      >
        <Input
          value={link}
          aria-label={t('collection.linkTitle')}
          placeholder={t('collection.linkPlaceholder')}
          onChange={(event) => setLink(event.target.value)}
        />
      </Modal>
    </header>
  );
}
