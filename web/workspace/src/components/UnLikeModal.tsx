// Asks before a paper is marked as not relevant: "Think Again" closes, "I Agree" confirms.
import { Modal, type ModalProps } from 'antd';
import { useTranslation } from 'react-i18next';

export type UnLikeModalProps = ModalProps;

export function UnLikeModal({ onOk, onCancel, ...modal }: UnLikeModalProps) {
  const { t } = useTranslation();
  return (
    <Modal width={480} okText={t('common.iAgree')} cancelText={t('common.thinkAgain')} destroyOnClose {...modal} onOk={onOk} onCancel={onCancel}>
      {t('search.searchInputTool.issueReportDescriptionSingle')}
    </Modal>
  );
}
