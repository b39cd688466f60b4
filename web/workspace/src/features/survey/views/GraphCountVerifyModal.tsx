// Asks whether to write the review from the few papers the finished search verified.
import { Button, Modal } from 'antd';
import { useTranslation } from 'react-i18next';

export interface GraphCountVerifyModalProps {
  open: boolean;
  onClose: () => void;
  onConfirm: () => void;
  loading?: boolean;
}

export function GraphCountVerifyModal({ open, onClose, onConfirm, loading }: GraphCountVerifyModalProps) {
  const { t } = useTranslation();
  return (
    <Modal
      open={open}
      centered
      closable
      onCancel={onClose}
      footer={[
        <Button key="cancel" onClick={onClose}>
          {t('survey.cancel')}
        </Button>,
        <Button key="confirm" type="primary" loading={loading} onClick={onConfirm}>
          {t('survey.confirm')}
        </Button>,
      ]}
    >
      <p>{t('survey.continueGenerate')}</p>
    </Modal>
  );
}

export default GraphCountVerifyModal;
