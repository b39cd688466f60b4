// Moving items into a collection, or a collection under another one. ("MoveLibsSuccess" belongs
// to the add-to-library dialog: the search views read it as a paper that went into the library.)
import { App as AntApp, Modal, TreeSelect } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useAppDispatch } from '../../../store/hooks';
import { batchMoveItems, getCollectionTreeList, moveCollection, type CollectionNode } from '../../../entities/localLibrary';
import { collectionTreeData } from './CreateLibrary';
import { claimFailure, failureText, type Failure } from '../../../lib/failure';

export type MoveTarget =
  | { kind: 'items'; itemIds: string[]; sourceCollectionId?: string | null }
  | { kind: 'collection'; collection: CollectionNode };

export function MoveLibs({ target, collections, onClose }: { target: MoveTarget | null; collections: CollectionNode[]; onClose: () => void }) {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const [destination, setDestination] = useState<string | null>(null);

  useEffect(() => setDestination(null), [target]);

  const move = async () => {
    if (!target) return;
    let failed: Failure | undefined;
    if (target.kind === 'items') {
      if (!destination) return;
      const result = await dispatch(
        batchMoveItems({ item_ids: target.itemIds, src_collection_id: target.sourceCollectionId ?? null, dest_collection_id: destination }),
      );
      failed = 'error' in result ? result.payload : undefined;
    } else {
      const result = await dispatch(moveCollection({ id: target.collection.id, dest_parent_id: destination }));
      failed = 'error' in result ? result.payload : undefined;
    }
    if (failed !== undefined) {
      message.error(failureText(t, claimFailure(failed)));
      return;
    }
    message.success(t('collection.moved'));
    void dispatch(getCollectionTreeList());
    onClose();
  };

  return (
    <Modal
      open={!!target}
      title={target?.kind === 'collection' ? t('collection.move') : t('collection.moveItems')}
      okText={t('common.confirm')}
      cancelText={t('common.cancel')}
      okButtonProps={{ disabled: target?.kind === 'items' && !destination }}
      onOk={() => void move()}
      onCancel={onClose}
    >
      <TreeSelect
        style={{ width: '100%' }}
        allowClear
        aria-label={t('collection.moveTo')}
        placeholder={target?.kind === 'collection' ? t('collection.topLevel') : t('collection.moveTo')}
        value={destination ?? undefined}
        treeData={collectionTreeData(collections.filter((c) => target?.kind !== 'collection' || c.id !== target.collection.id))}
        onChange={(value) => setDestination(value ?? null)}
      />
    </Modal>
  );
}
