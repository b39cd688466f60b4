// Confirmation before a result is marked as not helpful.
import { Modal } from 'antd';
import { useTranslation } from 'react-i18next';

export interface UnLikeModalProps {
  open: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function UnLikeModal({ open, onConfirm, onCancel }: UnLikeModalProps) {
  const { t } = useTranslation();
  return (
    <Modal
      open={open}
      title={t('search.unLikeModal.title')}
      okText={t('common.confirm')}
      cancelText={t('common.cancel')}
      onOk={onConfirm}
      onCancel={onCancel}
      destroyOnClose
    >
      {t('search.unLikeModal.content')}
    </Modal>
  );
}
