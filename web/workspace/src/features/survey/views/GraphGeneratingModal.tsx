// Asks whether to write the review now, while the search is still running.
import { Button, Modal } from 'antd';
import { useTranslation } from 'react-i18next';

export interface GraphGeneratingModalProps {
  perfectCount: number;
  open: boolean;
  onClose: () => void;
  onConfirm: () => void;
  loading?: boolean;
}

export function GraphGeneratingModal({ perfectCount, open, onClose, onConfirm, loading }: GraphGeneratingModalProps) {
  const { t } = useTranslation();
  return (
    <Modal
      open={open}
      width={600}
      centered
      closable
      onCancel={onClose}
      title={t('survey.continueGenerateTitle')}
      footer={[
        <Button key="cancel" onClick={onClose}>
          {t('survey.generateModalCancel')}
        </Button>,
        <Button key="confirm" type="primary" loading={loading} onClick={onConfirm}>
          {t('survey.generateModalConfirm')}
        </Button>,
      ]}
    >
      <p>{t('survey.generateModalContent', { perfectCount })}</p>
    </Modal>
  );
}

export default GraphGeneratingModal;
