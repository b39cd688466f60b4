import { Card } from 'antd';
import { useTranslation } from 'react-i18next';

import type { QuickReadPaper } from '../paperRecord';

/** The short summary; nothing when the paper has none. */
export function QuickReadSummary({ paper }: { paper: QuickReadPaper }) {
  const { t } = useTranslation();
  const text = paper.tldr || paper.summary;
  if (!text) return null;
  return (
    <Card size="small" className="quick-read-summary" title={t('quickRead.summary')}>
      {text}
    </Card>
  );
}
