// The user's collections as a tree; choosing one opens it in the library screen.
import { DeleteOutlined, EditOutlined, FolderAddOutlined, MoreOutlined, SwapOutlined } from '@ant-design/icons';
import { App as AntApp, Button, Dropdown, Modal, Spin, Tree, Typography } from 'antd';
import type { DataNode } from 'antd/es/tree';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useParams } from 'react-router-dom';

import { LoadFailed } from '../../../components/LoadFailed';
import { useAppDispatch } from '../../../store/hooks';
import { list2Tree } from '../../../entities/chat';
import { useAccountId } from '../../../entities/user';
import { CreateLibrary } from './CreateLibrary';
import { MoveLibs, type MoveTarget } from './MoveLibs';
import {
  type CollectionNode,
  deleteCollection,
  getCollectionTreeList,
  useCollections,
} from '../../../entities/localLibrary';
import { claimFailure, failureText } from '../../../lib/failure';
import { useEffectEvent } from '../../../lib/useEffectEvent';

export function RootFolders() {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { libraryId } = useParams();
  const accountId = useAccountId();
  const { collections, status, retry } = useCollections(accountId);
  const [creating, setCreating] = useState(false);
  const [editing, setEditing] = useState<CollectionNode | null>(null);
  const [moving, setMoving] = useState<MoveTarget | null>(null);

  // The tree's rows are built once per list; the row's menu asks with the open folder of the moment.
  const confirmDelete = useEffectEvent((node: CollectionNode) =>
    Modal.confirm({
      title: t('collection.deleteFolder'),
      content: t('collection.deleteFolderConfirm', { name: node.name }),
      okText: t('common.confirm'),
      cancelText: t('common.cancel'),
      onOk: async () => {
        const result = await dispatch(deleteCollection({ id: node.id }));
        if ('error' in result) {
          message.error(failureText(t, claimFailure(result.payload)));
          return;
        }
        void dispatch(getCollectionTreeList());
        if (libraryId === node.id) navigate('/app/library');
      },
    }),
  );

  const treeData = useMemo(() => {
    const toNode = (node: CollectionNode): DataNode => ({
      key: node.id,
      title: (
        <span className="tsr-folder-row">
          <span className="tsr-folder-row__name">{node.name}</span>
          <Dropdown
            trigger={['click']}
            menu={{
              items: [
                { key: 'rename', icon: <EditOutlined />, label: t('collection.rename') },
                { key: 'move', icon: <SwapOutlined />, label: t('collection.move') },
                { key: 'delete', icon: <DeleteOutlined />, label: t('collection.deleteFolder'), danger: true },
              ],
              onClick: ({ key, domEvent }) => {
                domEvent.stopPropagation();
                if (key === 'rename') setEditing(node);
                else if (key === 'move') setMoving({ kind: 'collection', collection: node });
                else confirmDelete(node);
              },
            }}
          >
            <Button
              type="text"
              size="small"
              icon={<MoreOutlined />}
              aria-label={t('collection.folderActions', { name: node.name })}
              onClick={(event) => event.stopPropagation()}
            />
          </Dropdown>
        </span>
      ),
      children: ((node.children as CollectionNode[]) ?? []).map(toNode),
    });
    return list2Tree(collections, 'parent_id', 'children', null).map((node) => toNode(node as CollectionNode));
  }, [collections, t, confirmDelete]);

  return (
    <nav className="tsr-root-folders" aria-label={t('collection.folders')}>
      <div className="tsr-root-folders__head">
        <Typography.Link onClick={() => navigate('/app/library')} strong={!libraryId}>
          {t('collection.myLibrary')}
        </Typography.Link>
        <Button type="text" size="small" icon={<FolderAddOutlined />} aria-label={t('collection.newFolder')} title={t('collection.newFolder')} onClick={() => setCreating(true)} />
      </div>
      {status === 'loading' && collections.length === 0 && <Spin size="small" aria-busy="true" className="tsr-root-folders__loading" />}
      {status === 'failed' && <LoadFailed onRetry={retry} />}
      <Tree
        blockNode
        treeData={treeData}
        selectedKeys={libraryId ? [libraryId] : []}
        onSelect={(keys) => {
          const key = keys[0];
          if (key !== undefined) navigate(`/app/library/${encodeURIComponent(String(key))}`);
        }}
      />
      <CreateLibrary
        open={creating || !!editing}
        collections={collections}
        editing={editing}
        defaultParentId={null}
        onClose={() => {
          setCreating(false);
          setEditing(null);
        }}
      />
      <MoveLibs target={moving} collections={collections} onClose={() => setMoving(null)} />
    </nav>
  );
}
