// The add-to-library dialog of the whole application, mounted once at the root: it opens on
// "OpenMoveLibsModal" with one paper or a batch, the user picks a collection (or creates one),
// and the papers are imported into it.
import { PlusOutlined } from '@ant-design/icons';
import { App as AntApp, Button, Modal, TreeSelect } from 'antd';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { EVENT_BUS_KEY, getGlobalEventBus } from '../../../lib/eventBus';
import { useAppDispatch } from '../../../store/hooks';
import { useCollections } from '../../../entities/localLibrary';
import { addToLibrary, readMoveLibsRequest, type MoveLibsRequest } from '../addToLibrary';
import { useAccountId } from '../../../entities/user';
import { CreateLibrary, collectionTreeData } from './CreateLibrary';
import { LibraryLocale } from './LibraryLocale';

export function MoveLibsHost() {
  const [request, setRequest] = useState<MoveLibsRequest | null>(null);

  useEffect(() => {
    const subscription = getGlobalEventBus().subscribe(EVENT_BUS_KEY.openMoveLibsModal, (payload: unknown) => {
      const next = readMoveLibsRequest(payload);
      if (next) setRequest(next);
    });
    return () => subscription.unsubscribe();
  }, []);

  return (
    <LibraryLocale>
      <AddToLibraryDialog request={request} onClose={() => setRequest(null)} />
    </LibraryLocale>
  );
}

export function AddToLibraryDialog({ request, onClose }: { request: MoveLibsRequest | null; onClose: () => void }) {
  const { t } = useTranslation();
  const { message } = AntApp.useApp();
  const dispatch = useAppDispatch();
  const accountId = useAccountId();
  const { collections, reload } = useCollections(request ? accountId : null);
  const [destination, setDestination] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const [busy, setBusy] = useState(false);

  useEffect(() => setDestination(null), [request]);

  const add = async () => {
    if (!request) return;
    if (!destination) {
      message.warning(t('library.selectLibraryToAdd'));
      return;
    }
    setBusy(true);
    try {
      const { added, failures } = await addToLibrary(dispatch, request, destination);
      if (request.isBatch) {
        if (added.length === 0) {
          message.error(t('library.addFailed'));
          return;
        }
        // A partial result names both counts.
        if (failures.length > 0) message.warning(t('library.batchAddPartial', { count: added.length, failed: failures.length }));
        else message.success(t('library.batchAddSuccess', { count: added.length }));
        onClose();
        getGlobalEventBus().emit(EVENT_BUS_KEY.moveLibsSuccess, request.params);
        return;
      }
      if (added.length === 0) {
        message.error(t('library.addFailed'));
        return;
      }
      const { paper } = request;
      onClose();
      if (typeof paper.metadata?.pdf_url !== 'string' || paper.metadata.pdf_url === '') message.success(t('library.addLibrarySuccess'));
      getGlobalEventBus().emit(EVENT_BUS_KEY.moveLibsSuccess, paper);
      paper.onSuccess?.();
    } finally {
      setBusy(false);
    }
  };

  return (
    <>
      <Modal
        open={!!request}
        title={t('library.addToLibrary')}
        okText={t('common.confirm')}
        cancelText={t('common.cancel')}
        confirmLoading={busy}
        onOk={() => void add()}
        onCancel={onClose}
      >
        <TreeSelect
          style={{ width: '100%' }}
          aria-label={t('library.selectLibraryToAdd')}
          placeholder={t('library.selectLibraryToAdd')}
          value={destination ?? undefined}
          treeData={collectionTreeData(collections)}
          onChange={(value) => setDestination(value ?? null)}
        />
        <Button type="link" icon={<PlusOutlined />} style={{ paddingLeft: 0, marginTop: 8 }} onClick={() => setCreating(true)}>
          {t('collection.newFolder')}
        </Button>
      </Modal>
      <CreateLibrary
        open={creating}
        collections={collections}
        onClose={() => {
          setCreating(false);
          void reload();
        }}
      />
    </>
  );
}
