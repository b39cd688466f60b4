// Renames a search or chat session; opened by the "EditSession" event.
import { Input, Modal, type ModalProps } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router-dom';

import { EVENT_BUS_KEY } from '../../../lib/eventBus';
import { useAppDispatch } from '../../../store/hooks';
import { editSession, type SessionRecord } from '../sessionSlice';
import { actsOnLibrarySessions } from './sessionPaths';
import { useBusDialog } from './useBusDialog';

export function RenameSessionModal(props: ModalProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const { pathname } = useLocation();
  const [open, setOpen] = useState(false);
  const [text, setText] = useState('');
  const [uuid, setUuid] = useState('');

  useBusDialog<SessionRecord>(EVENT_BUS_KEY.editSession, (session) => {
    setText(String(session?.name || session?.title || ''));
    setUuid(String(session?.uuid ?? ''));
    setOpen(true);
  });

  const confirm = () => {
    setOpen(false);
    void dispatch(editSession({ title: text, sessionId: uuid, isLibraryChat: actsOnLibrarySessions(pathname) }));
  };

  return (
    <Modal
      width={400}
      {...props}
      open={open}
      title={t('search.session.renameTitle')}
      okText={t('common.confirm')}
      cancelText={t('common.cancel')}
      onOk={confirm}
      onCancel={() => setOpen(false)}
    >
      <Input value={text} onChange={(event) => setText(event.target.value)} onPressEnter={confirm} />
    </Modal>
  );
}
