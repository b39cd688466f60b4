import { Button, Space } from 'antd';
import { useTranslation } from 'react-i18next';

import { httpAddress, type QuickReadPaper } from '../paperRecord';

/** The PDF button, else the source button; each opens its http(s) address in a new window. */
export function QuickReadActions({ paper }: { paper: QuickReadPaper }) {
  const { t } = useTranslation();
  const pdf = httpAddress(paper.pdf_url);
  const source = pdf ? null : httpAddress(paper.url);
  const target = pdf ?? source;
  if (!target) return null;
  return (
    <Space className="quick-read-actions">
      <Button type="primary" href={target} target="_blank" rel="noopener noreferrer">
        {pdf ? t('quickRead.openPdf') : t('quickRead.openSource')}
      </Button>
    </Space>
  );
}
