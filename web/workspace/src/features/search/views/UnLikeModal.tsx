// Asks before a paper is marked as not relevant: "Think Again" closes, "I Agree" confirms.
// The quick-search list (which names its confirmation `onConfirm`) keeps its own shorter texts.
import { Modal, type ModalProps } from 'antd';
import { useTranslation } from 'react-i18next';

export interface UnLikeModalProps extends ModalProps {
  onConfirm?: () => void;
}

export function UnLikeModal({ onOk, onConfirm, onCancel, ...modal }: UnLikeModalProps) {
  const { t } = useTranslation();
  const quick = !!onConfirm;
  return (
    <Modal
      width={480}
      title={quick ? t('search.unLikeModal.title') : undefined}
      okText={quick ? t('common.confirm') : t('common.iAgree')}
      cancelText={quick ? t('common.cancel') : t('common.thinkAgain')}
      destroyOnClose
      {...modal}
      onOk={(event) => {
        onOk?.(event);
        onConfirm?.();
      }}
      onCancel={onCancel}
    >
      {quick ? t('search.unLikeModal.content') : t('search.searchInputTool.issueReportDescriptionSingle')}
    </Modal>
  );
}
