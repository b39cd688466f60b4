// Asks before a session's question and results are sent along with an issue report.
import { Button, Modal, type ModalProps } from 'antd';
import { useTranslation } from 'react-i18next';

export interface ReportIssueModalProps extends Omit<ModalProps, 'onOk' | 'onCancel' | 'footer'> {
  onOk: () => void;
  onCancel: () => void;
}

export function ReportIssueModal({ onOk, onCancel, ...rest }: ReportIssueModalProps) {
  const { t } = useTranslation();
  return (
    <Modal
      width={560}
      centered
      title={t('search.searchInputTool.issueReport')}
      onCancel={onCancel}
      footer={[
        <Button key="again" onClick={onCancel}>
          {t('common.thinkAgain')}
        </Button>,
        <Button key="agree" type="primary" onClick={onOk}>
          {t('common.iAgree')}
        </Button>,
      ]}
      {...rest}
    >
      <p>{t('search.searchInputTool.issueReportDescription')}</p>
    </Modal>
  );
}
