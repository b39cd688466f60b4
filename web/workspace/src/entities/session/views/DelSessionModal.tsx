// Deletes a search or chat session; opened by the "DeleteSession" event. Deleting the open session
// leaves its page first, so the page never shows a session that is gone.
import { Modal, type ModalProps } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';

import { EVENT_BUS_KEY } from '../../../lib/eventBus';
import { useAppDispatch, useAppSelector } from '../../../store/hooks';
import { checkIsAppChat } from '../../../utils/appPaths';
import { deleteSession, sessionActions, type SessionRecord, type WithSession } from '../sessionSlice';
import { toSessionUuid } from '../sessionSelectors';
import { actsOnLibrarySessions, landingAfterDelete } from './sessionPaths';
import { useBusDialog } from './useBusDialog';

/** The session id the route shows: the segment after "/app/search/" or "/app/chat/". */
export function routeSessionId(pathname: string): string | null {
  const match = /^\/app\/(?:search|chat|scholar-qa|survey|library\/survey)\/([^/?#]+)/.exec(pathname);
  return match ? toSessionUuid(decodeURIComponent(match[1])) : null;
}

export function DelSessionModal(props: ModalProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const session = useAppSelector((state: WithSession) => state.session);
  const [open, setOpen] = useState(false);
  const [uuid, setUuid] = useState('');

  useBusDialog<SessionRecord>(EVENT_BUS_KEY.deleteSession, (record) => {
    setUuid(String(record?.uuid ?? ''));
    setOpen(true);
  });

  const confirm = () => {
    setOpen(false);
    const chatPath = checkIsAppChat(pathname);
    const openId = routeSessionId(pathname) ?? (chatPath ? session.chat_session_id : session.search_session_id);
    if (uuid && uuid === openId) {
      navigate(landingAfterDelete(pathname));
      dispatch(chatPath ? sessionActions.setChatSessionId(null) : sessionActions.setSearchSessionId(null));
    }
    void dispatch(deleteSession({ sessionId: uuid, isLibraryChat: actsOnLibrarySessions(pathname) }));
  };

  return (
    <Modal
      width={400}
      {...props}
      open={open}
      title={t('search.session.deleteTitle')}
      okText={t('common.confirm')}
      cancelText={t('common.cancel')}
      onOk={confirm}
      onCancel={() => setOpen(false)}
    >
      {t('search.session.deleteDesc')}
    </Modal>
  );
}
