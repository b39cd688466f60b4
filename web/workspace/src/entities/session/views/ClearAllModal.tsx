// Clears the whole history of the list kind the current path shows, reloads it and lands on that
// kind's start page; opened by the "ClearAllSessions" event.
import { Modal, type ModalProps } from 'antd';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate } from 'react-router-dom';

import { EVENT_BUS_KEY } from '../../../lib/eventBus';
import { useAppDispatch } from '../../../store/hooks';
import { clearAllSessions, fetchSessions, sessionActions } from '../sessionSlice';
import { actsOnLibrarySessions, clearCategoriesFor, isChatSessionPath, landingAfterClear } from './sessionPaths';
import { useBusDialog } from './useBusDialog';

export function ClearAllModal(props: ModalProps) {
  const { t } = useTranslation();
  const dispatch = useAppDispatch();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [open, setOpen] = useState(false);

  useBusDialog<void>(EVENT_BUS_KEY.clearAllSessions, () => setOpen(true));

  const confirm = async () => {
    setOpen(false);
    const category = clearCategoriesFor(pathname);
    const isLibraryChat = actsOnLibrarySessions(pathname);
    await dispatch(clearAllSessions({ category, isLibraryChat }));
    await dispatch(fetchSessions({ team_id: '', category, isLibraryChat, page_size: 2000 }));
    dispatch(isChatSessionPath(pathname) ? sessionActions.setChatSessionId(null) : sessionActions.setSearchSessionId(null));
    navigate(landingAfterClear(pathname));
  };

  return (
    <Modal
      width={400}
      {...props}
      open={open}
      title={t('search.session.clearAllTitle')}
      okText={t('common.confirm')}
      cancelText={t('common.cancel')}
      onOk={() => void confirm()}
      onCancel={() => setOpen(false)}
    >
      {t('search.session.clearAllDesc')}
    </Modal>
  );
}
