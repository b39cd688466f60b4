// Creating a collection, or renaming one: a name and, for a new one, its parent.
import { App as AntApp, Input, Modal, TreeSelect } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch } from '../../../store/hooks';
import { list2Tree } from '../../../entities/chat';
import { createCollection, getCollectionTreeList, renameCollection, type CollectionNode } from '../../../entities/localLibrary';
import { claimFailure, failureText } from '../../../lib/failure';

export interface CreateLibraryProps {
  open: boolean;
  collections: CollectionNode[];
  /** The collection being renamed; absent when creating. */
  editing?: CollectionNode | null;
  defaultParentId?: string | null;
  onClose: () => void;
}

interface FolderOption {
  value: string;
  title: string;
  children: FolderOption[];
}

export const collectionTreeData = (collections: CollectionNode[]): FolderOption[] => {
  const toNode = (node: CollectionNode): FolderOption => ({
    value: node.id,
    title: node.name,
    children: ((node.children as CollectionNode[]) ?? []).map(toNode),
  });
  return list2Tree(collections, 'parent_id', 'children', null).map((node) => toNode(node as CollectionNode));
};

export function CreateLibrary({ open, collections, editing, defaultParentId, onClose }: CreateLibraryProps) {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const [name, setName] = useState('');
  const [parentId, setParentId] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setName(editing?.name ?? '');
    setParentId(defaultParentId ?? null);
  }, [open, editing, defaultParentId]);

  const save = async () => {
    const trimmed = name.trim();
    if (!trimmed) {
      message.error(t('collection.folderNameRequired'));
      return;
    }
    const result = editing
      ? await dispatch(renameCollection({ id: editing.id, name: trimmed }))
      : await dispatch(createCollection({ name: trimmed, parent_id: parentId }));
    if ('error' in result) {
      message.error(failureText(t, claimFailure(result.payload)));
      return;
    }
    message.success(t('collection.saved'));
    void dispatch(getCollectionTreeList());
    onClose();
  };

  return (
    <Modal
      open={open}
      title={editing ? t('collection.rename') : t('collection.newFolder')}
      okText={t('common.confirm')}
      cancelText={t('common.cancel')}
      onOk={() => void save()}
      onCancel={onClose}
    >
      <Input value={name} aria-label={t('collection.folderName')} placeholder={t('collection.folderName')} onChange={(e) => setName(e.target.value)} />
      {editing ? null : (
        <TreeSelect
          style={{ width: '100%', marginTop: 12 }}
          allowClear
          aria-label={t('collection.moveTo')}
          placeholder={t('collection.topLevel')}
          value={parentId ?? undefined}
          treeData={collectionTreeData(collections)}
          onChange={(value) => setParentId(value ?? null)}
        />
      )}
    </Modal>
  );
}
