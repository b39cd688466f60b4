// The confirmation of an issue report for the open search session.
import { useTranslation } from 'react-i18next';

import { Modal } from '../../components/Modal';

export function ReportIssueModal({ open, onConfirm, onCancel }: { open: boolean; onConfirm: () => void; onCancel: () => void }) {
  const { t } = useTranslation();
  return (
    <Modal open={open} width={560} title={t('search.searchInputTool.issueReport')} onOk={onConfirm} onCancel={onCancel} okText={t('common.confirm')} cancelText={t('common.cancel')}>
      {t('search.searchInputTool.issueReport')}
    </Modal>
  );
}

export default ReportIssueModal;
